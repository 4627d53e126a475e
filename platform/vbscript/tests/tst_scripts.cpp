// Runs every script under scripts/ and limits/ through the engine and
// compares what it echoes with its "' expect:" comments, or its failure with
// "' expect error:". Scripts reach two native objects: WScript (Echo) and
// Native (calls in both directions).
#include "testobjects.h"
#include "vbscriptengine.h"
#include "automationbridge.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace lmf::vbscript;

namespace {

namespace av = lmf::automation;
using test::NativeTestObject;

std::shared_ptr<NativeTestObject> makeEcho(QStringList &lines)
{
    auto echo = std::make_shared<NativeTestObject>(QStringLiteral("WScript"));
    echo->add(QStringLiteral("Echo"), [&lines](av::InvokeFlags, std::span<const av::Variant> args) -> av::Result<av::Variant> {
        QStringList parts;
        for (const av::Variant &v : args) {
            auto text = v.isNull() ? av::Result<QString>(QStringLiteral("Null")) : v.toString();
            if (!text.ok())
                return text.error();
            parts << text.value();
        }
        lines << parts.join(QLatin1Char(' '));
        return av::Variant();
    });
    return echo;
}

// Native.Add(a, b); Native.Name (property); Native.List (a collection);
// Native.CallGlobal(name, arg) and Native.CallMethod(obj, name, arg) call
// back into script; Native.Fail(number, text) returns an error.
std::shared_ptr<NativeTestObject> makeNative(VBScriptEngine &engine, QString &name)
{
    auto native = std::make_shared<NativeTestObject>(QStringLiteral("NativeThing"));
    native->add(QStringLiteral("Add"), [](av::InvokeFlags, std::span<const av::Variant> a) -> av::Result<av::Variant> {
        if (a.size() != 2)
            return av::Error::vb(av::err::WrongArguments);
        return av::Variant(a[0].toDouble().valueOr(0) + a[1].toDouble().valueOr(0));
    });
    native->add(QStringLiteral("Name"), [&name](av::InvokeFlags flags, std::span<const av::Variant> a) -> av::Result<av::Variant> {
        if (flags & av::PropertyPut) {
            name = a.back().toString().valueOr(QString());
            return av::Variant();
        }
        return av::Variant(name);
    });
    auto list = std::make_shared<NativeTestObject>(QStringLiteral("List"));
    list->items = {av::Variant("x"), av::Variant("y"), av::Variant("z")};
    native->add(QStringLiteral("List"), [list](av::InvokeFlags, std::span<const av::Variant>) -> av::Result<av::Variant> {
        return av::Variant(av::DispatchPtr(list));
    });
    native->add(QStringLiteral("CallGlobal"), [&engine](av::InvokeFlags, std::span<const av::Variant> a) -> av::Result<av::Variant> {
        av::DispatchPtr global = engine.globalObject();
        return global->call(a[0].toString().valueOr(QString()), a.subspan(1));
    });
    native->add(QStringLiteral("CallMethod"), [](av::InvokeFlags, std::span<const av::Variant> a) -> av::Result<av::Variant> {
        auto obj = a[0].toObject();
        if (!obj.ok())
            return obj.error();
        return obj.value()->call(a[1].toString().valueOr(QString()), a.subspan(2));
    });
    native->add(QStringLiteral("Invoke"), [](av::InvokeFlags, std::span<const av::Variant> a) -> av::Result<av::Variant> {
        auto fn = a[0].toObject();
        if (!fn.ok())
            return fn.error();
        return fn.value()->callDefault(a.subspan(1));
    });
    native->add(QStringLiteral("Fail"), [](av::InvokeFlags, std::span<const av::Variant> a) -> av::Result<av::Variant> {
        av::Error e;
        e.number = a[0].toInt32().valueOr(0);
        e.description = a[1].toString().valueOr(QString());
        e.source = QStringLiteral("NativeThing");
        return e;
    });
    return native;
}

struct ScriptCase
{
    QString path;
    std::string name;
};

std::vector<ScriptCase> scriptCases()
{
    std::vector<ScriptCase> cases;
    for (const char *folder : {"scripts", "limits"}) {
        QDir dir(QStringLiteral(LMF_TEST_DATA_DIR "/") + QLatin1String(folder));
        for (const QString &file : dir.entryList({QStringLiteral("*.vbs")}, QDir::Files, QDir::Name)) {
            std::string name = std::string(folder) + "_" + QFileInfo(file).completeBaseName().toStdString();
            for (char &c : name)
                if (!isalnum(static_cast<unsigned char>(c)))
                    c = '_';
            cases.push_back({dir.filePath(file), name});
        }
    }
    return cases;
}

void PrintTo(const ScriptCase &c, std::ostream *os)
{
    *os << c.path.toStdString();
}

class ScriptFile : public testing::TestWithParam<ScriptCase>
{
};

TEST_P(ScriptFile, ProducesExpectedOutput)
{
    QFile file(GetParam().path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString source = QString::fromUtf8(file.readAll());

    QStringList expected;
    int expectedError = 0;
    int expectedLine = 0;
    static const QRegularExpression expectRe(QStringLiteral("' expect: ?(.*)$"));
    static const QRegularExpression errorRe(QStringLiteral("' expect error: (-?\\d+)(?: line (\\d+))?"));
    for (const QString &line : source.split(QLatin1Char('\n'))) {
        const QString l = QString(line).remove(QLatin1Char('\r'));
        const auto m = errorRe.match(l);
        const auto m2 = expectRe.match(l);
        if (m.hasMatch()) {
            expectedError = m.captured(1).toInt();
            expectedLine = m.captured(2).toInt();
        } else if (m2.hasMatch()) {
            expected << m2.captured(1);
        }
    }

    QStringList lines;
    QString nativeName = QStringLiteral("native");
    VBScriptEngine engine;
    engine.addNamedItem(QStringLiteral("WScript"), makeEcho(lines));
    engine.addNamedItem(QStringLiteral("Native"), makeNative(engine, nativeName));
    // Dialogs are answered at once: MsgBox with vbYes, InputBox with its default text upper-cased.
    DialogHandler dialogs;
    dialogs.messageBox = [&lines](const QString &prompt, int, const QString &title) {
        lines << QStringLiteral("[msgbox %1: %2]").arg(title, prompt);
        return 6;
    };
    dialogs.inputBox = [](const QString &, const QString &, const QString &def) -> std::optional<QString> {
        if (def.isEmpty())
            return std::nullopt;
        return def.toUpper();
    };
    engine.setDialogHandler(dialogs);
    const auto result = engine.run(source);
    if (expectedError) {
        ASSERT_FALSE(result.ok()) << "expected error " << expectedError;
        EXPECT_EQ(fromAutomationNumber(result.error().number), expectedError) << result.error().description.toStdString();
        if (expectedLine) {
            EXPECT_EQ(result.error().line, expectedLine) << result.error().description.toStdString();
        }
    } else {
        ASSERT_TRUE(result.ok()) << result.error().description.toStdString() << " line " << result.error().line;
    }
    const int n = int(std::max(expected.size(), lines.size()));
    for (int i = 0; i < n; ++i) {
        const QString want = i < expected.size() ? expected[i] : QStringLiteral("<nothing>");
        const QString got = i < lines.size() ? lines[i] : QStringLiteral("<nothing>");
        EXPECT_EQ(got.toStdString(), want.toStdString()) << "output line " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Folder, ScriptFile, testing::ValuesIn(scriptCases()),
                         [](const testing::TestParamInfo<ScriptCase> &info) { return info.param.name; });

} // namespace
