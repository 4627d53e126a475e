#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lmf::browser {
class Document;
}

namespace lmf::editor {

class EditorState;
class ProjectHost;

// Where reading a project file stopped, for the caller's message. The frames
// created before that point stay in the page.
struct ProjectReadResult
{
    QString path;
    // 1-based line of the file where reading stopped; 0 when the file itself
    // could not be read. Meaningless when ok().
    int line = 0;
    // Empty when the whole file was read.
    QString reason;

    bool ok() const { return reason.isEmpty(); }
    // Ready to show in a message box:
    // "Error reading project file:" + path + CR LF + "Line " + line + ": " + reason
    // (without the line part when the file itself could not be read).
    QString message() const;
};

// The page size item a stored page width selects: 640, 800, 1024, 1152 or
// 1280; any other width selects none.
std::optional<int> pageSizeItemForWidth(double width);

// The ".tpr" project files of the template editor: the writer, the entry
// point that picks the reader by the file's generation, and both readers.
// The editor page is the model: saving reads it in one bulk read, loading
// rebuilds it through the page script's createFrame.
class ProjectFiles
{
public:
    // `programFolder` holds the placeholder images (no trailing separator).
    ProjectFiles(browser::Document &document, EditorState &state, ProjectHost &host, QString programFolder);

    // Writes the page to `path` (through a temporary file renamed over it once
    // complete) and copies the frames' background images into the images
    // folder beside it ("<base>_images"), asking before replacing an image.
    // Returns false when the project file could not be written; the writer
    // has then shown "Error creating file:" and the old file is unchanged.
    // A document that stops answering throws browser::DocumentError.
    // A background image whose file is not an image by its content (any
    // readable file can be named) is not copied; one message lists them all
    // (notImagesMessage). Copies that failed are in lastSaveFailedCopies().
    bool saveProjectFile(const QString &path);
    // The source images the last save could not copy (already reported).
    const QStringList &lastSaveFailedCopies() const { return m_lastSaveFailedCopies; }
    // "These files are not images and were not copied:" and the paths, one a line.
    static QString notImagesMessage(const QStringList &paths);

    // Reads the project file `path` into the page, which the caller has just
    // emptied with clearEditor. The whole file is read and checked first
    // (checkProjectFile); a file that fails the check leaves the page and the
    // editor state untouched. Leaves actionCount, projectPath and the window
    // title to the caller.
    ProjectReadResult loadProjectFile(const QString &path);

    // Reads and checks the whole file as loadProjectFile would, without
    // touching the page or the editor state: call it before emptying the
    // page, so only a file that reads completely replaces the open project.
    // Refuses what is not a regular file and files or lines beyond the limits
    // below before reading them whole; an empty file, and a file of the
    // current generation without its "!END" line, are incomplete.
    ProjectReadResult checkProjectFile(const QString &path);
    // The same check on a file's bytes (for tests and fuzzing); `path` only
    // names the file and its folder.
    ProjectReadResult checkProjectBytes(const QByteArray &bytes, const QString &path);

    // Limits of a project file; docs/limits.md names them.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr int kMaxLineChars = 64 * 1024;
    static constexpr int kMaxRecords = 10000;

    // The current generation, from the whole file text (lines joined with
    // CR LF) and the file's path (image paths are relative to its folder).
    ProjectReadResult readCurrentFormat(const QString &text, const QString &path);

    // The older generation (no "!Lumaform Template Editor 1.1" header).
    ProjectReadResult readLegacyFormat(const QStringList &lines, const QString &path);

    // Twips per pixel for the older generation's positions; the screen's by
    // default.
    void setTwipsPerPixel(double across, double down);

    static const QString header; // "!Lumaform Template Editor 1.1"

private:
    // The file's text (lines joined with CR LF, each ending with one), or
    // where it stopped.
    ProjectReadResult readProjectText(const QString &path, QString &text);
    ProjectReadResult checkText(const QString &text, const QString &path);
    // Dispatches to the reader of the text's generation.
    ProjectReadResult readText(const QString &text, const QString &path);

    // Advances userFrameCount past the user frame numbers of the ids the
    // records will get, so a frame made after loading never reuses one.
    void advanceUserFrameCount(const QStringList &ids);

    browser::Document &m_document;
    EditorState &m_state;
    ProjectHost &m_host;
    QString m_programFolder;
    double m_twipsAcross;
    double m_twipsDown;
    QStringList m_lastSaveFailedCopies;
    // While checking, the readers walk the file without calling the page.
    bool m_dryRun = false;
};

} // namespace lmf::editor
