#pragma once

#include <QString>

class QWidget;

namespace lmf::browser {
class Document;
}
namespace lmf::dialogs {
class DialogService;
}

namespace lmf::editor {

class EditorState;

// What the export command needs from the main window (`EditorForm`
// implements it). The export only reads: it changes neither the document nor
// the editor state. The members share their names and signatures with the
// other editor hosts (HistoryHost, PanelHost, ProjectHost), so one
// implementation serves them all.
class ExportHost
{
public:
    virtual ~ExportHost() = default;

    // The editor state; the export only reads `buttonLibrary`.
    virtual EditorState &editorState() = 0;
    // The template document shown in the editor's browser.
    virtual browser::Document &document() = 0;
    // The folder that holds the editor program (images/, objects/ beside or in it).
    virtual const QString &programFolder() const = 0;
    // Message boxes, questions and the overwrite prompt with its `mainVal`,
    // which must be the same prompt that project saves use.
    virtual dialogs::DialogService &dialogs() = 0;
    // Appends a line to the console window (`printout`).
    virtual void printout(const QString &text) = 0;
    // The window the export dialog belongs to; it is shown modally over it.
    virtual QWidget *dialogParent() = 0;
};

} // namespace lmf::editor
