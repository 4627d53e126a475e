// The editor's whole life in a process of its own: started, used with a frame
// selected, and ended by Quit, by its key or by tearing the window down, on
// the offscreen platform and on a real X display (a private Xvfb with
// openbox, started and stopped here). The program must end every time, with
// its recovery slot free again.
#include "autosave.h"
#include "engineenvironment.h"
#include "editorcomforts.h"
#include "editorform.h"
#include "launchers.h"
#include "programfolder.h"
#include "scripteddialogservice.h"
#include "toolcheck.h"
#include "webbrowser.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace lmf;
using namespace lmf::editor;

namespace {

const char kScenarioVariable[] = "LMF_LIFE_SCENARIO";

// A private X display with a window manager, for the whole binary.
lmf::test::PrivateDisplay &realDisplay()
{
    static lmf::test::PrivateDisplay display({.screen = QSize(1600, 1000), .windowManager = true});
    return display;
}

struct Scenario {
    const char *name;
    const char *platform; // "offscreen" or "xcb"
};

// Runs the child editor for `scenario`; its output, or why it failed.
::testing::AssertionResult runChild(const Scenario &scenario, QString *output)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kScenarioVariable), QLatin1String(scenario.name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(scenario.platform));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    if (QLatin1String(scenario.platform) == QLatin1String("xcb")) {
        if (!realDisplay().start())
            return ::testing::AssertionFailure() << realDisplay().error().toStdString();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(realDisplay().display()));
    }
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EditorLifeChild.*")});
    const bool ended = child.waitForFinished(120000);
    if (!ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    *output = QString::fromLocal8Bit(child.readAll());
    if (!ended)
        return ::testing::AssertionFailure() << "the editor did not end:\n" << output->toStdString();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !output->contains(QLatin1String("ENDED")))
        return ::testing::AssertionFailure() << "the editor ended badly (" << child.exitCode() << "):\n"
                                             << output->toStdString();
    // The recovery slot is free again: a new editor takes slot 1 without a leftover.
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    Autosave next(Autosave::defaultFolder());
    const bool claimed = next.claimSlot();
    const QString copy = next.copyPath();
    qunsetenv("XDG_DATA_HOME");
    if (!claimed || !copy.endsWith(QLatin1String("slot-1.tpr")))
        return ::testing::AssertionFailure() << "the recovery slot was left taken: " << copy.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

// The child: an editor with a frame selected by a real click, then the
// scenario's way of ending.
TEST(EditorLifeChild, RunsItsScenario)
{
    const QString scenario = qEnvironmentVariable(kScenarioVariable);
    if (scenario.isEmpty())
        GTEST_SKIP() << "runs as the child of EditorLife";
    QTemporaryDir folder;
    fillProgramFolder(folder.path());
    dialogs::ScriptedDialogService dialogs;
    auto form = std::make_unique<EditorForm>(folder.path(), &dialogs);
    form->resize(1000, 700);
    form->show();
    form->startUp(QString());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->insertNewFrame();
    const QString id = QStringLiteral("frame#User_Defined_Frame_%1").arg(form->state().userFrameCount);
    QWidget *page = form->browser().focusProxy();
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->state().selectedId == id; }, 10000));

    if (scenario == QLatin1String("changed-then-quit")) {
        // A move and its undo: nothing is left to save.
        QTest::keyClick(page, Qt::Key_Right, Qt::ShiftModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->state().actionCount == 1; }, 10000));
        form->action(QStringLiteral("menu_undo"))->trigger();
    }
    if (scenario == QLatin1String("drag-then-destroy")) {
        // What a benchmark does: a drag, then the window goes with the program.
        QTest::mousePress(page, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
        for (int step = 1; step <= 10; ++step) {
            const QPoint at(60 + 5 * step, 60 + 2 * step);
            QMouseEvent move(QEvent::MouseMove, QPointF(at), page->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(page, &move);
            QTest::qWait(10);
        }
        QTest::mouseRelease(page, Qt::LeftButton, Qt::NoModifier, QPoint(110, 80));
        QTest::qWait(200);
        form->state().markSaved();
        form.reset();
        std::printf("ENDED\n");
        std::fflush(stdout);
        return;
    }
    if (scenario == QLatin1String("quit-key")) {
        QTimer::singleShot(0, page, [page] {
            page->setFocus();
            QTest::keyClick(page, Qt::Key_Q, Qt::ControlModifier);
        });
    } else {
        QTimer::singleShot(0, form.get(), [&form] { form->action(QStringLiteral("quit"))->trigger(); });
    }
    const int code = QApplication::exec();
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(form->isVisible());
    std::printf("ENDED\n");
    std::fflush(stdout);
}

class EditorLife : public ::testing::TestWithParam<Scenario>
{
};

TEST_P(EditorLife, TheProgramEnds)
{
    if (QLatin1String(GetParam().platform) == QLatin1String("xcb") && !realDisplay().missingTools().isEmpty())
        LMF_SKIP_FOR_MISSING_TOOL(realDisplay().missingTools().toStdString() + " not installed");
    QString output;
    EXPECT_TRUE(runChild(GetParam(), &output));
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, EditorLife,
    ::testing::Values(Scenario{"quit-menu", "offscreen"}, Scenario{"quit-key", "offscreen"},
                      Scenario{"changed-then-quit", "offscreen"}, Scenario{"quit-menu", "xcb"},
                      Scenario{"quit-key", "xcb"}, Scenario{"changed-then-quit", "xcb"},
                      Scenario{"drag-then-destroy", "xcb"}),
    [](const ::testing::TestParamInfo<Scenario> &info) {
        QString name = QLatin1String(info.param.name) + QLatin1Char('_') + QLatin1String(info.param.platform);
        name.replace(QLatin1Char('-'), QLatin1Char('_'));
        return name.toStdString();
    });

int main(int argc, char **argv)
{
    // The parent runs offscreen; each child on the platform it is given.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    lmf::browser::prepareEngineEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
