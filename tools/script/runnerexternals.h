#pragma once

#include "dispatch.h"

#include <QString>

namespace lmf::scriptrunner {

// The `external` object that scripts see in corvalin_script: the members of
// the host's script object that need neither a host window nor the packaged
// archive. Dispatch ids and names are the host's, so a script bound to them
// here binds the same way in the host. It stands in until the host's own
// script object can be made without a window (see createRunnerExternal()).
class RunnerExternals final : public automation::TableDispatch
{
public:
    RunnerExternals();

    static const automation::InterfaceInfo &info();

    // Always true: lets script detect that it runs inside the host.
    bool kza() const { return true; }
    // The object made through the class registry by programmatic identifier
    // or class identifier; nothing when it cannot be made.
    automation::DispatchPtr createObject(const QString &progIdOrClsid);
};

// The named item "external" for one script engine of the runner.
automation::DispatchPtr createRunnerExternal();

} // namespace lmf::scriptrunner
