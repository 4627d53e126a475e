/*
 * Runs the status text handler and the template model against a real page, with a recording object
 * in place of the main window. Each handler test sets a selection, passes in one status text and
 * compares the calls that come out, in order, since the log line and the subduing of the panels
 * frame the real work. Recording and "update" belong together: the handler remembers the start
 * values of a gesture and compares them with the page when the gesture ends. The model tests add
 * frames with known styles and read the page back afterwards.
 */
#include "editorpage.h"
#include "editorstate.h"
#include "statustexthandler.h"
#include "templatedocument.h"
#include "webbrowser.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lmf;
using namespace lmf::editor;

namespace {

// Records what the handler asks of the main window, one line per call.
class RecordingHost : public StatusTextHost
{
public:
    QStringList calls;
    void printout(const QString &text) override { calls << "print:" + text; }
    void setPanelsSubdued(bool s) override { calls << QStringLiteral("subdued:%1").arg(s); }
    void handleKeyCommand(int key, int shift) override { calls << QStringLiteral("key:%1,%2").arg(key).arg(shift); }
    void displayProperties() override { calls << QStringLiteral("display"); }
    void recordAction(const QString &a, const QString &e, const QVariant &v1, const QVariant &v2) override
    {
        // The four-argument arg() fills all places in one pass, so a % inside an id or a value is
        // not taken for a marker.
        calls << QStringLiteral("record:%1,%2,%3,%4").arg(a, e, v1.toString(), v2.toString());
        if (state)
            ++state->actionCount;
    }
    void dropNewestActions(int count) override
    {
        calls << QStringLiteral("drop:%1").arg(count);
        if (state)
            state->actionCount -= count;
    }
    // When set, entries count in its actionCount as the real history's do.
    EditorState *state = nullptr;
    void setFrameControlsLocked(bool locked) override { calls << QStringLiteral("locked:%1").arg(locked); }
};

// Gives every test a fresh page, state and folder. The browser is never shown, as these tests call
// the page by script and need no mouse.
class PageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browser.resize(900, 600);
        clearEditor(browser, folder.path());
    }
    void addFrame(const QString &id, const QString &style, const QString &content = QStringLiteral("x"))
    {
        browser.document().callFunction(QStringLiteral("createFrame"),
                                        QStringLiteral("<div id='%1' style='%2'>%3</div>").arg(id, style, content));
    }
    QString style(const QString &id, const char *name)
    {
        return browser.document().element(id).style(QLatin1String(name));
    }

    QTemporaryDir folder;
    browser::WebBrowser browser;
    EditorState state;
};

class StatusTextHandlerTest : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // The recording tests rely on these four values: they are what the page answers when a
        // message brings no start values of its own.
        addFrame(QStringLiteral("frame#Viewer"), QStringLiteral("left:20px;top:30px;width:276px;height:144px"));
        // The views hear of a new selection from the state.
        QObject::connect(&state, &EditorState::selectionChanged,
                         [this](const QString &id) { host.calls << "selected:" + id; });
    }
    QStringList handle(const QString &text, const QString &selected)
    {
        state.selectedId = selected;
        // Cleared after the selection is set, so the returned list holds just what the text itself
        // caused.
        host.calls.clear();
        handler.handle(text);
        return host.calls;
    }
    // Must stay above the handler, because members are built in the order they are declared and
    // the handler is given this object.
    RecordingHost host;
    StatusTextHandler handler{state, browser.document(), host};
};

} // namespace

TEST_F(StatusTextHandlerTest, ActsOnEachTextAsTheTableSays)
{
    struct Row
    {
        const char *text;
        const char *selected;
        QStringList expected;
        const char *selectedAfter;
    };
    const QString viewer = QStringLiteral("frame#Viewer");
    // "shift" gives 1 and "ctrl" gives 2 as the second number of a key call, and the key is the
    // number that follows. After "shift" the rest of "shiftctrl65" is "ctrl65", which does not
    // start with a digit, so the key is 0; "alt65" gives 0 for the same reason. In the rows with
    // shift or ctrl the panels are still subdued at the end, while a plain key ends with
    // "subdued:0".
    const Row rows[] = {
        {"registerKey:shift37", "frame#Viewer", {"print:registerKey:shift37", "subdued:1", "key:37,1"}, "frame#Viewer"},
        {"registerKey:ctrl90", "frame#Viewer", {"print:registerKey:ctrl90", "subdued:1"}, "frame#Viewer"},
        {"registerKey:ctrl78", "frame#Viewer", {"print:registerKey:ctrl78", "subdued:1"}, "frame#Viewer"},
        {"registerKey:ctrl83", "frame#Viewer", {"print:registerKey:ctrl83", "subdued:1", "key:83,2"}, "frame#Viewer"},
        {"registerKey:shiftctrl65", "bodyId", {"print:registerKey:shiftctrl65", "subdued:1", "key:0,1"}, "bodyId"},
        {"registerKey:alt65", "bodyId", {"print:registerKey:alt65", "subdued:1", "key:0,0", "subdued:0"}, "bodyId"},
        {"registerKey:46", "frame#Viewer", {"print:registerKey:46", "subdued:1", "key:46,0", "subdued:0"}, "frame#Viewer"},
        {"update", "frame#Viewer", {"print:update", "subdued:1", "display", "subdued:0"}, "frame#Viewer"},
        {"update", "", {"print:update", "subdued:1", "subdued:0"}, ""},
        {"recordPosition", "frame#Viewer",
         {"print:recordPosition", "subdued:1", "record:Move,frame#Viewer,20px,30px", "subdued:0"}, "frame#Viewer"},
        {"recordScale", "frame#Viewer",
         {"print:recordScale", "subdued:1", "record:Dimensions,frame#Viewer,276px,144px", "subdued:0"}, "frame#Viewer"},
        {"bodyId", "frame#Viewer",
         {"print:bodyId", "subdued:1", "locked:1", "selected:bodyId", "subdued:0"}, "bodyId"},
        {"frame#Viewer", "bodyId",
         {"print:frame#Viewer", "subdued:1", "locked:0", "selected:frame#Viewer", "subdued:0"}, "frame#Viewer"},
        // Already selected: the controls unlock, nothing else changes.
        {"frame#Viewer", "frame#Viewer", {"print:frame#Viewer", "subdued:1", "locked:0", "subdued:0"}, "frame#Viewer"},
        {"element", "frame#Viewer", {"print:element", "subdued:1", "subdued:0"}, "frame#Viewer"},
        {"", "frame#Viewer", {"print:", "subdued:1", "subdued:0"}, "frame#Viewer"},
    };
    for (const Row &row : rows) {
        // The selection is set anew for each row, so no row depends on the one before it.
        EXPECT_EQ(handle(QLatin1String(row.text), QLatin1String(row.selected)), row.expected) << row.text;
        EXPECT_EQ(state.selectedId, QLatin1String(row.selectedAfter)) << row.text;
    }
}

TEST_F(StatusTextHandlerTest, TheStartValuesSentWithTheMessageAreRecorded)
{
    // The frame has moved on by the time the message is handled; the entry
    // holds where it started.
    struct Row { const char *text; const char *expected; };
    const Row rows[] = {
        {"recordPosition:5px,6px", "record:Move,frame#Viewer,5px,6px"},
        {"recordScale:100px,50px", "record:Dimensions,frame#Viewer,100px,50px"},
        {"recordPosition:,", "record:Move,frame#Viewer,20px,30px"}, // nothing sent: read now
    };
    // The record is the third call, after the log line and "subdued:1". value() gives an empty
    // string when the list is shorter, so a missing record fails the comparison and does not
    // crash.
    for (const Row &row : rows)
        EXPECT_EQ(handle(QLatin1String(row.text), QStringLiteral("frame#Viewer")).value(2), row.expected) << row.text;
}

TEST_F(StatusTextHandlerTest, AGestureThatChangedNothingLeavesNoEntry)
{
    // From here on the recorded entries count in actionCount, which the handler needs in order to
    // see whether the gesture's own entries are still the newest.
    host.state = &state;
    const QString viewer = QStringLiteral("frame#Viewer");
    // A click on the move handle: two entries (handle and outline), no move.
    handle(QStringLiteral("recordPosition:20px,30px"), viewer);
    handle(QStringLiteral("recordPosition:20px,30px"), viewer);
    EXPECT_EQ(state.actionCount, 2);
    // Both entries started at 20px,30px and the frame is still there, so the two go together.
    EXPECT_TRUE(handle(QStringLiteral("update"), viewer).contains(QStringLiteral("drop:2")));
    EXPECT_EQ(state.actionCount, 0);

    // A gesture that moved the frame keeps its entry.
    handle(QStringLiteral("recordPosition:10px,30px"), viewer);
    EXPECT_FALSE(handle(QStringLiteral("update"), viewer).join(' ').contains(QLatin1String("drop")));
    EXPECT_EQ(state.actionCount, 1);

    // An entry recorded by something else during the gesture keeps them all.
    handle(QStringLiteral("recordScale:276px,144px"), viewer);
    // The size is unchanged, which alone would drop the entry, but the count is now 3 where the
    // gesture accounts for 2. Dropping the newest would take away the foreign entry.
    state.actionCount += 1;
    EXPECT_FALSE(handle(QStringLiteral("update"), viewer).join(' ').contains(QLatin1String("drop")));
    EXPECT_EQ(state.actionCount, 3);

    // A mouse-up without a gesture drops nothing.
    EXPECT_FALSE(handle(QStringLiteral("update"), viewer).join(' ').contains(QLatin1String("drop")));
}

TEST_F(StatusTextHandlerTest, AMissingSelectedElementIsLoggedNotThrown)
{
    // The fourth call matters most: even when the element cannot be read, the panels must come
    // back from being subdued. The third is the logged error, in the place where the record would
    // be.
    const QStringList calls = handle(QStringLiteral("recordPosition"), QStringLiteral("frame#Gone"));
    ASSERT_EQ(calls.size(), 4);
    EXPECT_TRUE(calls.at(2).startsWith(QStringLiteral("print:"))) << calls.at(2).toStdString();
    EXPECT_EQ(calls.last(), "subdued:0");
}

TEST_F(StatusTextHandlerTest, LeadingNumbersReadLikeKeyCodes)
{
    EXPECT_EQ(StatusTextHandler::leadingNumber(QStringLiteral("37")), 37);
    EXPECT_EQ(StatusTextHandler::leadingNumber(QStringLiteral("ctrl65")), 0);
    EXPECT_EQ(StatusTextHandler::leadingNumber(QString()), 0);
    // Fourteen digits would overflow an int; the result stays at nine, which fits.
    EXPECT_EQ(StatusTextHandler::leadingNumber(QStringLiteral("99999999999999")), 999999999);
}

using TemplateDocumentTest = PageFixture;

TEST_F(TemplateDocumentTest, OrdersAndTheEditOutline)
{
    TemplateDocument model(browser.document(), state, folder.path());
    // The page's own parts, such as the grid and the outline, are not frames, so an empty page
    // gives 0 and the outline goes to 0 + 1, down from the 100 in its markup.
    EXPECT_EQ(model.highestFrameOrder(), 0);
    model.raiseEditOutline();
    EXPECT_EQ(style(QStringLiteral("editFrame"), "zIndex"), "1");

    addFrame(QStringLiteral("frame#A"), QStringLiteral("z-index: 3"));
    addFrame(QStringLiteral("frame#B"), QStringLiteral("z-index: 7"));
    addFrame(QStringLiteral("notAFrame"), QStringLiteral("z-index: 50"));
    // The element at 50 has no frame id and is passed over, so the outline goes to 7 + 1 = 8.
    EXPECT_EQ(model.highestFrameOrder(), 7);
    model.raiseEditOutline();
    EXPECT_EQ(style(QStringLiteral("editFrame"), "zIndex"), "8");

    EXPECT_TRUE(model.checkFrameExists(QStringLiteral("frame#A")));
    EXPECT_FALSE(model.checkFrameExists(QStringLiteral("FRAME#a")));
    EXPECT_FALSE(model.checkFrameExists(QStringLiteral("frame#C")));
}

TEST_F(TemplateDocumentTest, RefreshRewritesOnlyTheLaterOfTwoMatches)
{
    TemplateDocument model(browser.document(), state, folder.path());
    addFrame(QStringLiteral("frame#Thumb_Thumb_Old"), QString(), QStringLiteral("old"));
    addFrame(QStringLiteral("frame#Thumbnails_Frame"), QString(), QStringLiteral("old"));
    addFrame(QStringLiteral("frame#View_Controls_Frame"), QString(), QStringLiteral("old"));
    // Both words may match at the same spot, so a single "thumb" is enough. Both frames qualify
    // and the later one wins, which is why the first keeps its old content after the refresh.
    EXPECT_EQ(model.findElementByWords(QStringLiteral("THUMB"), QStringLiteral("thumb")), "frame#Thumbnails_Frame");
    EXPECT_EQ(model.findElementByWords(QStringLiteral("no"), QStringLiteral("such")), "");

    state.buttonLibrary = QStringLiteral("silver_line");
    model.refreshButtonFrames(); // the two button frames that are missing are skipped
    auto html = [&](const char *id) { return browser.document().element(QLatin1String(id)).innerHTML(); };
    EXPECT_EQ(html("frame#Thumb_Thumb_Old"), "old");
    EXPECT_TRUE(html("frame#Thumbnails_Frame").contains(QLatin1String("thmbTabId")));
    EXPECT_TRUE(html("frame#Thumbnails_Frame").contains(QLatin1String("/images/buttons/silver_line/icon_2d.gif")));
    EXPECT_TRUE(html("frame#View_Controls_Frame").contains(QLatin1String("/images/buttons/silver_line/button_help.gif")));
}

TEST_F(TemplateDocumentTest, SampleTextFollowsTheTextFramesContent)
{
    TemplateDocument model(browser.document(), state, folder.path());
    addFrame(QStringLiteral("frame#General_Text"), QString(), QStringLiteral("General Text"));
    // The sample is added behind the content and does not replace it, so the frame's own words
    // must still come first.
    model.fillSampleText(); // the detailed text frame is missing: skipped
    const QString html = browser.document().element(QStringLiteral("frame#General_Text")).innerHTML();
    EXPECT_TRUE(html.startsWith(QLatin1String("General Text - Lorem ipsum dolor sit amet")));
}

TEST_F(TemplateDocumentTest, FixQuirkShrinksByPaddingAndBorder)
{
    TemplateDocument model(browser.document(), state, folder.path());
    addFrame(QStringLiteral("frame#Padded"), QStringLiteral("padding:5px;width:300px;height:100px"));
    addFrame(QStringLiteral("frame#Bordered"), QStringLiteral("border:2px solid #000000;width:200px;height:50px"));
    addFrame(QStringLiteral("frame#Both"), QStringLiteral("padding:10px;border:1 solid #ff0000;width:100;height:60"));
    addFrame(QStringLiteral("frame#TooSmall"), QStringLiteral("padding:60px;width:100px;height:100px"));
    addFrame(QStringLiteral("plain"), QStringLiteral("padding:5px;width:300px;height:100px"));
    // Padding and border count twice, once for each side: 300 - 2 * 5 = 290, 200 - 2 * 2 = 196,
    // and with both 100 - 2 * (10 + 1) = 78. Lengths without a unit are read as pixels. The small
    // frame would come to 100 - 120 = -20, so it keeps its size, and "plain" is left alone because
    // it is not a frame.
    model.fixQuirk();
    struct Row { const char *id; const char *width; const char *height; };
    const Row rows[] = {
        {"frame#Padded", "290px", "90px"},
        {"frame#Bordered", "196px", "46px"},
        {"frame#Both", "78px", "38px"},
        {"frame#TooSmall", "100px", "100px"},
        {"plain", "300px", "100px"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(style(QLatin1String(row.id), "width"), row.width) << row.id;
        EXPECT_EQ(style(QLatin1String(row.id), "height"), row.height) << row.id;
    }
}
