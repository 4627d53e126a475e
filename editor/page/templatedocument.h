#pragma once

#include <QString>
#include <QStringList>

namespace lmf::browser {
class Document;
}

namespace lmf::editor {

class EditorState;

// The template's model operations on the live editor page.
class TemplateDocument
{
public:
    TemplateDocument(browser::Document &document, EditorState &state, const QString &programFolder)
        : m_document(document), m_state(state), m_programFolder(programFolder) {}

    // True when some element bears exactly this id (letter case counts).
    bool checkFrameExists(const QString &id);
    // The largest stacking order among frames; 0 when there is none.
    int highestFrameOrder();
    // Puts the edit outline above every frame.
    void raiseEditOutline();
    // Id of the last element (document order) whose lower-cased id contains
    // both lower-cased words; empty when none does.
    QString findElementByWords(const QString &first, const QString &second);
    // Rewrites the four button frames' content for the current button library.
    void refreshButtonFrames();
    // Appends the sample text to the two text frames.
    void fillSampleText();
    // Shrinks every frame's width and height by its padding and border, so
    // frames sized to their outer box keep that size.
    void fixQuirk();

    const QString &programFolder() const { return m_programFolder; }

private:
    browser::Document &m_document;
    EditorState &m_state;
    QString m_programFolder;
};

// The last of `ids` whose lower-cased text contains both lower-cased words;
// empty when none does.
QString lastIdWithWords(const QStringList &ids, const QString &first, const QString &second);

// The leading number of a style text ("5px" gives 5, "1.5em" gives 1.5,
// "auto" gives 0), read the way the legacy editor read style values.
double leadingValue(const QString &text);

} // namespace lmf::editor
