#pragma once

// Tests that need a program from outside the tree (Xvfb, openbox, trayer,
// python3-dbusmock) skip where it is missing, as on a developer's machine
// without it. Under CI every such program is installed by ./test.sh, so a
// missing one is a fault of the run and fails the test instead of hiding it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace lmf::test {

inline bool runningUnderCi()
{
    const char *ci = std::getenv("CI");
    return ci && *ci && std::strcmp(ci, "0") != 0 && std::strcmp(ci, "false") != 0;
}

} // namespace lmf::test

// Use in SetUp or a test body, like GTEST_SKIP: LMF_SKIP_FOR_MISSING_TOOL("Xvfb is not there").
#define LMF_SKIP_FOR_MISSING_TOOL(reason)                                                                 \
    do {                                                                                                  \
        if (::lmf::test::runningUnderCi())                                                                \
            GTEST_FAIL() << (reason) << " (CI installs every tool the tests use, so this is not skipped)"; \
        else                                                                                              \
            GTEST_SKIP() << (reason);                                                                     \
    } while (0)
