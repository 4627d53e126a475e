#pragma once

#include "document.h"
#include "editorpage.h"
#include "editorstate.h"
#include "pagesize.h"
#include "projectfiles.h"
#include "projecthost.h"
#include "projecttext.h"
#include "qstringprinter.h"
#include "scripteddialogservice.h"
#include "templatemodel.h"
#include "webbrowser.h"
#include "windows1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace lmf::editor::testing {

// Records what the readers and the writer ask of the main window; the page
// size items change the page as the real ones do.
class RecordingHost : public ProjectHost
{
public:
    explicit RecordingHost(browser::Document &document) : m_document(document) {}
    void printout(const QString &text) override { printouts.append(text); }
    void runPageSizeItem(int width) override
    {
        pageSizeRuns.append(width);
        setPageSizeForWidth(m_document, width);
    }
    void applyThumbSpecials() override { ++thumbSpecials; }
    dialogs::DialogService &dialogs() override { return scripted; }

    QStringList printouts;
    QList<int> pageSizeRuns;
    int thumbSpecials = 0;
    dialogs::ScriptedDialogService scripted;

private:
    browser::Document &m_document;
};

// The fields of a frame record that tests do not care about.
inline QStringList frameFields(const QString &id)
{
    return {encodeProjectText(id), QStringLiteral("Arial"), QStringLiteral("#000000"), QStringLiteral("12px"),
            QStringLiteral("normal"), QStringLiteral("normal"), QStringLiteral("left"), QString(),
            QStringLiteral("10px"), QStringLiteral("10px"), QStringLiteral("50px"), QStringLiteral("100px"),
            QString(), QString(), QString(), QString(), QStringLiteral("visible"), QString(), QStringLiteral("1")};
}

// A record line: `id` escaped as the writer does, `changes` replacing fields by number.
inline QString record(const QString &id, std::initializer_list<std::pair<int, QString>> changes = {})
{
    QStringList fields = frameFields(id);
    for (const auto &[field, value] : changes)
        fields[field] = value;
    return fields.join(QLatin1Char(','));
}

inline QString pageRecord(std::initializer_list<std::pair<int, QString>> changes = {})
{
    QStringList fields = frameFields(elementIds::bodyId);
    fields[10] = QStringLiteral("600px");
    fields[11] = QStringLiteral("800px");
    fields[14] = QStringLiteral("#ffffff");
    fields[18] = QStringLiteral("0");
    for (const auto &[field, value] : changes)
        fields[field] = value;
    return fields.join(QLatin1Char(','));
}

// A current-generation file: header, "!BEGIN", the records, the closing lines.
inline QStringList currentProject(const QStringList &records, const QString &library = QStringLiteral("black_glass"))
{
    QStringList lines = {ProjectFiles::header, QStringLiteral("!BEGIN")};
    lines += records;
    lines += {QStringLiteral("!BUTTONS:") + library, QStringLiteral("!PAGESIZE:"), QStringLiteral("!END")};
    return lines;
}

// The page record and the first `count` catalogue frames.
inline QStringList standardRecords(int count)
{
    QStringList records = {pageRecord()};
    for (int i = 0; i < count; ++i)
        records.append(record(QLatin1String(kStandardFrames[i].id)));
    return records;
}

// One editor page for the whole suite; every test starts from a cleared page.
class ProjectTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_program = std::make_unique<QTemporaryDir>();
        s_browser = std::make_unique<browser::WebBrowser>();
        s_browser->resize(1000, 700);
        s_browser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(s_browser.get()));
    }
    static void TearDownTestSuite()
    {
        s_browser.reset();
        s_program.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        clear();
        files.setTwipsPerPixel(15, 15);
    }

    void clear() { clearEditor(*s_browser, programFolder()); }
    static QString programFolder() { return s_program->path(); }
    static browser::Document &doc() { return s_browser->document(); }
    static browser::WebBrowser &webBrowser() { return *s_browser; }

    QString path(const QString &name) const { return work.filePath(name); }

    // Writes `lines` in Windows-1252, each ended by CR LF; makes missing folders.
    QString writeLines(const QString &name, const QStringList &lines)
    {
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        for (const QString &line : lines)
            out.write(toWindows1252(line + QStringLiteral("\r\n")));
        return file;
    }

    static QByteArray bytes(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // The lines of a saved file, decoded.
    static QStringList savedLines(const QString &file)
    {
        return fromWindows1252(bytes(file)).split(QStringLiteral("\r\n"));
    }

    static QString style(const QString &id, const QString &name) { return doc().element(id).style(name); }
    static bool exists(const QString &id) { return doc().hasExactId(id); }
    static QStringList frameIds()
    {
        QStringList ids;
        for (const QString &id : doc().ids()) {
            if (isFrameId(id))
                ids.append(id);
        }
        return ids;
    }

    QTemporaryDir work;
    EditorState state;
    RecordingHost host{doc()};
    ProjectFiles files{doc(), state, host, programFolder()};

    static inline std::unique_ptr<QTemporaryDir> s_program;
    static inline std::unique_ptr<browser::WebBrowser> s_browser;
};

} // namespace lmf::editor::testing
