#include "modalhelper.h"
#include "qstringprinter.h"
#include "qtutilitydialogs.h"
#include "utilitydialogs.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace lmf::dialogs;

namespace {

// The script message box reads left to right in the style's order (Abort,
// Retry, Ignore among them), and Enter answers the style's default.
TEST(QtUtilityDialogs, ButtonsKeepTheStyleOrderAndEnterAnswersTheDefault)
{
    struct Row
    {
        int style;
        QStringList order;
        int enterAnswers;
    };
    const Row rows[] = {
        {2, {"Abort", "Retry", "Ignore"}, 3},
        {2 + 256, {"Abort", "Retry", "Ignore"}, 4},
        {3, {"Yes", "No", "Cancel"}, 6},
        {5 + 512, {"Retry", "Cancel"}, 4},
        {1, {"OK", "Cancel"}, 1},
    };
    QtUtilityDialogs dialogs;
    for (const Row &r : rows) {
        QStringList order;
        whenModalShows([&](QWidget *modal) {
            order = buttonCaptionsLeftToRight(modal);
            QTest::keyClick(modal, Qt::Key_Return);
        });
        EXPECT_EQ(dialogs.messageBox(QStringLiteral("Disk busy"), QStringLiteral("T"), r.style), r.enterAnswers)
            << r.style;
        EXPECT_EQ(order, r.order) << r.style;
    }
}

} // namespace
