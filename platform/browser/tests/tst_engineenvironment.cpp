#include "engineenvironment.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(EngineEnvironment, SandboxIsOffOnlyForRoot)
{
    lmf::browser::prepareEngineEnvironment();
    EXPECT_EQ(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), geteuid() == 0);
    EXPECT_TRUE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--disable-gpu"));
}
