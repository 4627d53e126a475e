// Runs every script under scripts/ and limits/ and compares what it echoes
// with its "' expect:" comments, or its failure with "' expect error:".
#include "interpreter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace lmf::vbscript;

namespace {

// WScript.Echo for tests: each call is one output line, arguments joined by spaces.
class EchoObject final : public Object
{
public:
    QStringList lines;
    QString typeName() const override { return QStringLiteral("WScript"); }
    int memberId(const QString &name) override
    {
        return name.compare(QLatin1String("echo"), Qt::CaseInsensitive) == 0 ? 1 : kNoMember;
    }
    Value invoke(int id, Invoke, Args args) override
    {
        if (id != 1)
            throwError(ErrNoMember);
        QStringList parts;
        for (Value *v : args)
            parts << (v->isNull() ? QStringLiteral("Null") : toStr(*v));
        lines << parts.join(QLatin1Char(' '));
        return Value();
    }
};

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

    Interpreter in;
    auto *echo = new EchoObject;
    in.addNamedItem(QStringLiteral("WScript"), Value::object(echo));
    const bool ok = in.run(source);
    if (expectedError) {
        ASSERT_FALSE(ok) << "expected error " << expectedError;
        EXPECT_EQ(in.lastError().number, expectedError) << in.lastError().toString().toStdString();
        if (expectedLine) {
            EXPECT_EQ(in.lastError().line, expectedLine) << in.lastError().toString().toStdString();
        }
    } else {
        ASSERT_TRUE(ok) << in.lastError().toString().toStdString() << " trace: "
                        << in.lastError().trace.join(QStringLiteral(" <- ")).toStdString();
    }
    const int n = int(std::max(expected.size(), echo->lines.size()));
    for (int i = 0; i < n; ++i) {
        const QString want = i < expected.size() ? expected[i] : QStringLiteral("<nothing>");
        const QString got = i < echo->lines.size() ? echo->lines[i] : QStringLiteral("<nothing>");
        EXPECT_EQ(got.toStdString(), want.toStdString()) << "output line " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Folder, ScriptFile, testing::ValuesIn(scriptCases()),
                         [](const testing::TestParamInfo<ScriptCase> &info) { return info.param.name; });

} // namespace
