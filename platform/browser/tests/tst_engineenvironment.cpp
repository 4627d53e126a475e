#include "engineenvironment.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(EngineEnvironment, SandboxIsOffOnlyForRoot)
{
    lmf::browser::prepareEngineEnvironment();
    EXPECT_EQ(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), geteuid() == 0);
    EXPECT_TRUE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--disable-gpu"));
}

// The GPU stays on only with a display, a real platform, a render node and
// nobody asking for software rendering; the render-node folder here is a
// temporary one standing in for the system's.
TEST(EngineEnvironment, GpuOnlyWhereThereIsAGpuPath)
{
    const char *names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LIBGL_ALWAYS_SOFTWARE",
                           "CORVALIN_DISABLE_GPU"};
    std::vector<std::pair<QByteArray, bool>> saved;
    for (const char *name : names)
        saved.emplace_back(qgetenv(name), qEnvironmentVariableIsSet(name));
    QTemporaryDir withNode;
    QTemporaryDir withoutNode;
    ASSERT_TRUE(withNode.isValid() && withoutNode.isValid());
    QFile node(withNode.filePath("renderD128"));
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    struct Case
    {
        const char *platform, *display, *wayland, *software, *disable;
        bool node;
        bool gpu;
    };
    const Case cases[] = {
        {"xcb", ":0", "", "", "", true, true},
        {"", "", "wayland-0", "", "", true, true},
        {"xcb", ":0", "", "", "", false, false},          // no render node (Xvfb, no driver)
        {"offscreen", ":0", "", "", "", true, false},
        {"minimal", ":0", "", "", "", true, false},
        {"xcb", "", "", "", "", true, false},             // no display at all
        {"xcb", ":0", "", "1", "", true, false},          // software GL asked for
        {"xcb", ":0", "", "0", "", true, true},
        {"xcb", ":0", "", "", "1", true, false},          // the user's switch
    };
    for (const Case &c : cases) {
        const char *values[] = {c.platform, c.display, c.wayland, c.software, c.disable};
        for (std::size_t i = 0; i < std::size(names); ++i) {
            if (*values[i])
                qputenv(names[i], values[i]);
            else
                qunsetenv(names[i]);
        }
        EXPECT_EQ(lmf::browser::gpuPathAvailable(c.node ? withNode.path() : withoutNode.path()), c.gpu)
            << c.platform << " " << c.display << " " << c.software << " " << c.disable << " " << c.node;
    }
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (saved[i].second)
            qputenv(names[i], saved[i].first);
        else
            qunsetenv(names[i]);
    }
}
