/*
 * Runs one script in a VBScript engine and checks what it echoed, or how it failed, against the
 * expectations read from its file. The script reaches the host through two callback objects: one
 * adds lines to a list, the other makes files and reads them back. List, temporary folder and
 * changed TMPDIR belong to a single run. The caller's hook runs after the built-in items are added
 * and before the script starts, so it can add items of its own.
 */
#include "scriptfilerunner.h"

#include "automationbridge.h"
#include "vbscriptengine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace lmf::scriptingruntime::test {

namespace av = lmf::automation;

namespace {

// A native object made of named callbacks.
class Callbacks : public av::Dispatch
{
public:
    using Fn = std::function<av::Result<av::Variant>(std::span<const av::Variant>)>;
    // Both lists must grow together, because a name's index plus one is its id and also selects
    // the callback. Names are kept in lower case so that lookup ignores case.
    void add(const QString &name, Fn fn)
    {
        m_names << name.toLower();
        m_fns.push_back(std::move(fn));
    }
    std::optional<av::DispId> idOfName(const QString &name) override
    {
        const qsizetype i = m_names.indexOf(name.toLower());
        return i < 0 ? std::nullopt : std::optional<av::DispId>(av::DispId(i + 1));
    }
    av::Result<av::Variant> invoke(av::DispId id, av::InvokeFlags, std::span<const av::Variant> args) override
    {
        if (id < 1 || id > av::DispId(m_fns.size()))
            return av::Error::vb(av::err::NoSuchMember);
        return m_fns[size_t(id - 1)](args);
    }
    // Each id is offered as method and property alike, since a callback does not know which it is:
    // Test.Dir is read as a value, Echo is called as a statement.
    av::InvokeFlags memberKinds(av::DispId) const override { return av::Method | av::PropertyGet; }

private:
    QStringList m_names;
    std::vector<Fn> m_fns;
};

// A missing argument and one that will not convert both become empty text.
QString argText(std::span<const av::Variant> args, size_t i)
{
    return i < args.size() ? args[i].toString().valueOr(QString()) : QString();
}

} // namespace

void runScriptFile(const ScriptFile &scriptFile, const std::function<void(const NamedItemAdder &, QStringList &, const QString &)> &setUp)
{
    const std::optional<lmf::test::ExpectScript> script = lmf::test::readExpectScript(scriptFile.path);
    // A failed ASSERT returns from this function only; the calling test carries on after it.
    ASSERT_TRUE(script) << scriptFile.path.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList lines;
    auto echo = std::make_shared<Callbacks>();
    // The list is captured by reference, so it is declared before this object and the engine and
    // outlives both.
    echo->add(QStringLiteral("Echo"), [&lines](std::span<const av::Variant> args) -> av::Result<av::Variant> {
        QStringList parts;
        for (const av::Variant &v : args) {
            // Null is spelled out before any conversion is tried. Another value that will not
            // convert makes the Echo call itself fail, and no line is added.
            auto text = v.isNull() ? av::Result<QString>(QStringLiteral("Null")) : v.toString();
            if (!text.ok())
                return text.error();
            parts << text.value();
        }
        lines << parts.join(QLatin1Char(' '));
        return av::Variant();
    });
    auto test = std::make_shared<Callbacks>();
    const QString tempPath = QDir::cleanPath(dir.path());
    test->add(QStringLiteral("Dir"), [tempPath](std::span<const av::Variant>) -> av::Result<av::Variant> {
        return av::Variant(tempPath);
    });
    test->add(QStringLiteral("Symlink"), [](std::span<const av::Variant> a) -> av::Result<av::Variant> {
        if (symlink(argText(a, 0).toLocal8Bit().constData(), argText(a, 1).toLocal8Bit().constData()) != 0)
            return av::Error::vb(70);
        return av::Variant();
    });
    test->add(QStringLiteral("Fifo"), [](std::span<const av::Variant> a) -> av::Result<av::Variant> {
        if (mkfifo(argText(a, 0).toLocal8Bit().constData(), 0600) != 0)
            return av::Error::vb(70);
        return av::Variant();
    });
    test->add(QStringLiteral("Sparse"), [](std::span<const av::Variant> a) -> av::Result<av::Variant> {
        QFile f(argText(a, 0));
        // Resizing sets the length without writing data; a missing size counts as 0.
        if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(a.size() > 1 ? a[1].toDouble().valueOr(0) : 0)))
            return av::Error::vb(70);
        return av::Variant();
    });
    test->add(QStringLiteral("WriteLatin1"), [](std::span<const av::Variant> a) -> av::Result<av::Variant> {
        QFile f(argText(a, 0));
        if (!f.open(QIODevice::WriteOnly) || f.write(argText(a, 1).toLatin1()) < 0)
            return av::Error::vb(70);
        return av::Variant();
    });
    test->add(QStringLiteral("SetTmpDir"), [](std::span<const av::Variant> a) -> av::Result<av::Variant> {
        // This changes the whole process's environment; restoreTmp below undoes it when the run
        // ends.
        qputenv("TMPDIR", argText(a, 0).toLocal8Bit());
        return av::Variant();
    });
    test->add(QStringLiteral("Bytes"), [](std::span<const av::Variant> a) -> av::Result<av::Variant> {
        QFile f(argText(a, 0));
        if (!f.open(QIODevice::ReadOnly))
            return av::Error::vb(53);
        // Bytes that are not UTF-8 show as \xNN.
        const QByteArray bytes = f.readAll();
        QString text;
        for (qsizetype i = 0; i < bytes.size();) {
            qsizetype take = 1;
            const uchar c = uchar(bytes[i]);
            if (c >= 0x80) {
                // The lead byte gives the length of the sequence: 0xC3 takes 2 bytes, 0xE2 takes
                // 3. A stray continuation byte such as 0x80 gets 1 and is shown in hex.
                take = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                const QString decoded = QString::fromUtf8(bytes.mid(i, take));
                // On failure only one byte is consumed, so a valid character right after a bad
                // byte is still decoded. A real U+FFFD in the file also lands here and shows as
                // \xef\xbf\xbd.
                if (take == 1 || decoded.contains(QChar(0xFFFD)) || bytes.mid(i, take).size() < take) {
                    text += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
                    ++i;
                    continue;
                }
                text += decoded;
            } else {
                text += QChar(c);
            }
            i += take;
        }
        text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
        return av::Variant(text);
    });

    // Temporary files a script makes stay in its own folder.
    const QString tmp = tempPath + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(tmp));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // Asked separately because qgetenv gives an empty value both for an unset variable and for an
    // empty one.
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", tmp.toLocal8Bit());
    // Restoring in a destructor covers every way out of the function. The engine is declared later
    // and so is destroyed first, while TMPDIR still names the script's folder.
    struct RestoreTmp
    {
        QByteArray value;
        bool had;
        ~RestoreTmp()
        {
            if (had)
                qputenv("TMPDIR", value);
            else
                qunsetenv("TMPDIR");
        }
    } restoreTmp{oldTmp, hadTmp};

    vbscript::VBScriptEngine engine;
    engine.addNamedItem(QStringLiteral("WScript"), echo);
    engine.addNamedItem(QStringLiteral("Test"), test);
    if (setUp)
        setUp([&engine](const QString &name, av::DispatchPtr object) { engine.addNamedItem(name, std::move(object)); }, lines, tempPath);
    const auto result = engine.run(script->source);
    lmf::test::ScriptOutcome outcome;
    outcome.ok = result.ok();
    if (!result.ok()) {
        outcome.error = vbscript::fromAutomationNumber(result.error().number);
        outcome.line = result.error().line;
        outcome.description = result.error().description;
    }
    // Lines echoed before an error are handed over as well, not just those of a successful run.
    outcome.output = lines;
    lmf::test::checkScriptOutcome(*script, outcome);
}

} // namespace lmf::scriptingruntime::test
