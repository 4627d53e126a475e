#include "runnerexternals.h"

#include "classregistry.h"

namespace lmf::scriptrunner {

using namespace automation;

RunnerExternals::RunnerExternals() : TableDispatch(info(), QStringLiteral("Externals"))
{
}

const InterfaceInfo &RunnerExternals::info()
{
    static const InterfaceInfo table(QStringLiteral("IExternals"), QStringLiteral("{C075E5A3-196F-45F4-8FDB-258EEEFE47F1}"),
                                     {
                                         propGet(1, QStringLiteral("KZA"), {}, VarType::Bool, bind<&RunnerExternals::kza>()),
                                         method(15, QStringLiteral("CreateObject"),
                                                {param(QStringLiteral("progIDorCLSID"), VarType::String)}, VarType::Object,
                                                bind<&RunnerExternals::createObject>()),
                                     });
    return table;
}

DispatchPtr RunnerExternals::createObject(const QString &progIdOrClsid)
{
    // Failures are reported through the result, never as a script error.
    auto object = ClassRegistry::instance().create(progIdOrClsid.trimmed());
    return object ? object.value() : nullptr;
}

DispatchPtr createRunnerExternal()
{
    // The host's owner-less script object replaces this once it exists.
    return std::make_shared<RunnerExternals>();
}

} // namespace lmf::scriptrunner
