/*
 * Sets up a live editor page with three frames, both property panels and the edit commands for
 * each panel test, and gives the tests helpers that act as a user would. The panels talk to a
 * recording host, which notes their requests in lists that tests can compare and passes a refill
 * request back to the panels. The helpers work through key and mouse events, so the widgets' own
 * handling runs, while frames are created directly on the page and leave no undo entry. The host
 * has to know the browser before its document is used, and the panels before a refill can reach
 * them.
 */
#pragma once

#include "clipboard.h"
#include "document.h"
#include "editcommands.h"
#include "editorpage.h"
#include "editorstate.h"
#include "framepanel.h"
#include "htmlstrings.h"
#include "panelhost.h"
#include "propertypanels.h"
#include "qstringprinter.h"
#include "scripteddialogservice.h"
#include "textpanel.h"
#include "undohistory.h"
#include "webbrowser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace lmf::editor::testing {

// The main window as the panels see it: real editor page, scripted dialogs,
// and a record of what the panels asked of it.
class RecordingHost : public PanelHost
{
public:
    // The undo history shares this object: it holds the selection and the action count that the
    // tests compare.
    EditorState state;
    dialogs::ScriptedDialogService dialogService;
    browser::WebBrowser *browser = nullptr;
    PropertyPanels *panels = nullptr;
    QString folder;
    QStringList printed;
    QList<QPair<int, int>> keys;
    QList<bool> undoEnabled;
    QList<bool> pasteEnabled;
    QStringList ticked;
    int displayCount = 0;

    EditorState &editorState() override { return state; }
    browser::Document &document() override { return browser->document(); }
    void printout(const QString &text) override { printed.append(text); }
    void displayProperties() override
    {
        ++displayCount;
        // Null until SetUp has built the panels; a request before that is counted and fills
        // nothing.
        if (panels)
            panels->displayProperties();
    }
    void tickSelectMenu(const QString &id) override { ticked.append(id); }
    void setUndoEnabled(bool enabled) override { undoEnabled.append(enabled); }
    void setPasteEnabled(bool enabled) override { pasteEnabled.append(enabled); }
    void handleKeyCommand(int keyCode, int shift) override { keys.append({keyCode, shift}); }
    dialogs::DialogService &dialogs() override { return dialogService; }
    const QString &programFolder() const override { return folder; }
};

// Each test gets a fresh page, history and pair of panels, so action counts start at 0 and no test
// depends on another.
class PanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("images")));
        QImage icon(15, 15, QImage::Format_RGB32);
        icon.fill(Qt::darkGray);
        // Qt reads GIF files but cannot write them, so PNG data is saved under the .gif names.
        for (const char *name : {"ico_move.gif", "ico_scaley.gif", "ico_scalex.gif", "grid.gif"})
            ASSERT_TRUE(icon.save(dir.filePath(QStringLiteral("images/") + QLatin1String(name)), "PNG"));
        host.folder = dir.path();
        host.browser = &browser;
        browser.resize(1000, 700);
        browser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
        clearEditor(browser, dir.path());
        // No owner is given, so the PropertyPanels object itself deletes its panels when the test
        // ends.
        panels = std::make_unique<PropertyPanels>(host, history, nullptr);
        host.panels = panels.get();
        commands = std::make_unique<EditCommands>(host, *panels, history, clipboard);
        panels->showPanels();
        // The frame panel is shown last and placed by the text panel, so tests that compare
        // positions need it on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame()));

        addFrame(QStringLiteral("frame#Main_Heading_Text"), 20, 30, 300, 100);
        // The highest order on the page is 3, on this frame; the other two have 1. The tests for
        // Front and Back count from these numbers.
        addFrame(QStringLiteral("frame#General_Text"), 400, 200, 200, 150, [](htmlStrings::FrameValues &v) {
            v.fontFamily = QStringLiteral("Verdana, Arial, Helvetica, sans-serif");
            v.fontWeight = QStringLiteral("bold");
            v.zIndex = 3;
            v.borderColour = QStringLiteral("#ff0000");
        });
        addFrame(QStringLiteral("frame#Viewer"), 100, 300, 276, 144);
        // The tests start with this frame selected and the panels filled from it.
        select(QStringLiteral("frame#Main_Heading_Text"));
    }

    // F needs a default type because a template parameter is not deduced from a default argument;
    // the empty lambda converts to that function pointer.
    template <typename F = void (*)(htmlStrings::FrameValues &)>
    void addFrame(const QString &id, int left, int top, int width, int height, F adjust = [](htmlStrings::FrameValues &) {})
    {
        htmlStrings::FrameValues v;
        v.id = id;
        v.left = left;
        v.top = top;
        v.width = width;
        v.height = height;
        v.borderWidth = 1;
        v.borderColour = QStringLiteral("#000000");
        v.padding = QStringLiteral("5");
        v.fontFamily = QStringLiteral("Arial");
        v.fontWeight = QStringLiteral("normal");
        v.fontSize = 11;
        v.textColour = QStringLiteral("#000000");
        v.backgroundColour = QStringLiteral("#ffffff");
        v.content = QStringLiteral("text");
        v.zIndex = 1;
        v.visibility = QStringLiteral("visible");
        v.overflow = QStringLiteral("hidden");
        // Runs after the defaults are in place, so a caller sets only what differs.
        adjust(v);
        doc().callFunction(QStringLiteral("createFrame"), htmlStrings::buildFrameMarkup(v));
    }

    // As a click on the frame and the page's status texts would.
    void select(const QString &id)
    {
        // Must come first, since displayProperties() reads the element named here.
        host.state.selectedId = id;
        if (id != QLatin1String("bodyId"))
            doc().callFunction(QStringLiteral("selectFromVB"), id);
        // The page body locks the frame-only controls and any other id unlocks them, so going from
        // the body to a frame makes them usable again.
        panels->setFrameControlsLocked(id == QLatin1String("bodyId"));
        panels->displayProperties();
    }

    browser::Document &doc() { return browser.document(); }
    QString style(const QString &id, const char *name) { return doc().element(id).style(QLatin1String(name)); }
    QString selectedStyle(const char *name) { return style(host.state.selectedId, name); }

    FramePanel *frame() { return panels->framePanel(); }
    TextPanel *text() { return panels->textPanel(); }
    // Reports a missing child but still returns null, because gtest's ASSERT macros work only in
    // functions that return void.
    template <typename W = QWidget>
    W *child(QWidget *panel, const char *name)
    {
        W *w = panel->findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit *field(const char *name) { return child<QLineEdit>(frame(), name); }

    // Replaces a field's text by typing, as a user selecting all and typing would.
    void typeInto(QLineEdit *edit, const QString &typed)
    {
        // Ctrl+A selects the old text, so the first key replaces it. Each further key is a text
        // change of its own: "250" passes through "2" and "25". Empty text needs the Delete key,
        // as there is nothing to type.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, typed);
    }
    void press(const char *arrow)
    {
        auto *button = child<QAbstractButton>(frame(), arrow);
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    }
    void click(QWidget *panel, const char *name) { QTest::mouseClick(child<QWidget>(panel, name), Qt::LeftButton); }
    void clickBox(QCheckBox *box)
    {
        // A click on the middle of the widget can fall beside the box and its label when the
        // widget is wider than both, so the click is aimed at the indicator.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
    }
    // Chooses a list entry with the keyboard, as a user would.
    void choose(QComboBox *list, int index)
    {
        {
            // The entry before the wanted one is set with signals blocked, so that the list
            // reports only the change made by the Down key. For index 0 this sets -1, no entry,
            // and Down then moves to 0.
            const QSignalBlocker quiet(list);
            list->setCurrentIndex(index - 1);
        }
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->currentIndex(), index);
    }
    void undoAll()
    {
        while (history.canUndo())
            commands->undo();
    }

    QTemporaryDir dir;
    RecordingHost host;
    browser::WebBrowser browser;
    // Members are destroyed from the last to the first: commands and panels go before the history,
    // browser and host they refer to. The history takes host.state here, so the host has to be
    // declared above it.
    UndoHistory history{host.state, [this](bool on) { host.setUndoEnabled(on); }};
    Clipboard clipboard;
    std::unique_ptr<PropertyPanels> panels;
    std::unique_ptr<EditCommands> commands;
};

} // namespace lmf::editor::testing
