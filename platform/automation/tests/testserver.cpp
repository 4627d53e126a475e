// A small in-process automation library for the registration tests: one
// class that registers itself in the settings file and is created by name.
#include "inprocserver.h"

using namespace lmf::automation;

namespace {

// The class id has to stay in upper-case brace form, because DllCreateInstance() compares it
// exactly.
const ClassInfo kCounterClass{QStringLiteral("LmfTest.Counter"), QStringLiteral("{6A1D3C2E-7B44-4F0A-9E21-3D5C8B9F0A17}"),
                              QStringLiteral("Counter Class")};

class Counter : public TableDispatch
{
public:
    // The second argument is the name that typeName() reports to the tests.
    Counter() : TableDispatch(info(), QStringLiteral("Counter")) {}

    static const InterfaceInfo &info()
    {
        static const InterfaceInfo table(QStringLiteral("ICounter"), QStringLiteral("{0C5E2A91-4D3B-4E6F-8A70-B1C2D3E4F506}"), {
            method(1, QStringLiteral("Add"), {param(QStringLiteral("n"), VarType::Int32), opt(QStringLiteral("times"), VarType::Int32, 1)},
                   VarType::Int32, bind<&Counter::add>()),
            propGet(2, QStringLiteral("Library"), {}, VarType::String, bind<&Counter::library>()),
        });
        return table;
    }

    int32_t add(int32_t n, int32_t times)
    {
        // Keeps a running total per object: add(5, 1) and then add(5, 3) return 5 and 20.
        m_total += n * times;
        return m_total;
    }
    // The address of data inside this library lets modulePath() find the file the code was loaded
    // from, which the test compares with the registered path.
    QString library() const { return inproc::modulePath(reinterpret_cast<const void *>(&kCounterClass)); }

private:
    int32_t m_total = 0;
};

} // namespace

LMF_INPROC_EXPORT int32_t DllRegisterServer()
{
    return inproc::registerClasses({&kCounterClass, 1}, inproc::modulePath(reinterpret_cast<const void *>(&DllRegisterServer)));
}

LMF_INPROC_EXPORT int32_t DllUnregisterServer()
{
    return inproc::unregisterClasses({&kCounterClass, 1});
}

LMF_INPROC_EXPORT int32_t DllCreateInstance(const char16_t *clsid, DispatchPtr *object)
{
    // A refused class leaves *object untouched. Case matters here, so the caller must pass the
    // normalised form.
    if (QString::fromUtf16(clsid) != kCounterClass.clsid)
        return hr::ClassNotAvailable;
    *object = std::make_shared<Counter>();
    return hr::Ok;
}
