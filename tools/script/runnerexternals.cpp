/*
 * Hands each caller a new Externals object behind a dispatch pointer.
 */
#include "runnerexternals.h"

#include "externals.h"

namespace lmf::scriptrunner {

automation::DispatchPtr createRunnerExternal()
{
    return std::make_shared<externals::Externals>();
}

} // namespace lmf::scriptrunner
