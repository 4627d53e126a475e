/*
 * Lists script files, reads the expectations written in their comments and compares them with what
 * a run did. readExpectScript() turns a file into an ExpectScript, the caller runs its source, and
 * checkScriptOutcome() reports the differences as non-fatal failures, so one call can report
 * several.
 */
#include "scriptexpect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace lmf::test {

std::vector<ScriptFile> scriptFiles(const QString &folder, const std::string &prefix, const QString &pattern)
{
    std::vector<ScriptFile> files;
    const QDir dir(folder);
    for (const QString &file : dir.entryList({pattern}, QDir::Files, QDir::Name)) {
        // The prefix goes through the same replacement: "a-b.c.vbs" without a prefix becomes
        // "a_b_c".
        std::string name = prefix + QFileInfo(file).completeBaseName().toStdString();
        for (char &c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        files.push_back({dir.filePath(file), name});
    }
    return files;
}

std::optional<ExpectScript> readExpectScript(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    ExpectScript script;
    script.source = QString::fromUtf8(file.readAll());
    // At most one space after the colon is dropped; further spaces belong to the expected text.
    static const QRegularExpression expectRe(QStringLiteral("' expect: ?(.*)$"));
    static const QRegularExpression errorRe(QStringLiteral("' expect error: (-?\\d+)(?: line (\\d+))?"));
    for (const QString &line : script.source.split(QLatin1Char('\n'))) {
        // A CR left from a CR LF ending would otherwise become part of the expected text.
        const QString text = QString(line).remove(QLatin1Char('\r'));
        if (const auto error = errorRe.match(text); error.hasMatch()) {
            script.error = error.captured(1).toInt();
            // Without a "line" part the capture is empty and toInt() gives 0, which stands for any
            // line.
            script.errorLine = error.captured(2).toInt();
        } else if (const auto expect = expectRe.match(text); expect.hasMatch()) {
            script.output << expect.captured(1);
        }
    }
    return script;
}

void checkScriptOutcome(const ExpectScript &expected, const ScriptOutcome &outcome)
{
    if (expected.error) {
        EXPECT_FALSE(outcome.ok) << "expected error " << expected.error;
        if (!outcome.ok) {
            EXPECT_EQ(outcome.error, expected.error) << outcome.description.toStdString();
            if (expected.errorLine) {
                EXPECT_EQ(outcome.line, expected.errorLine) << outcome.description.toStdString();
            }
        }
    } else {
        EXPECT_TRUE(outcome.ok) << outcome.description.toStdString() << " line " << outcome.line;
    }
    const qsizetype n = std::max(expected.output.size(), outcome.output.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString want = i < expected.output.size() ? expected.output[i] : QStringLiteral("<nothing>");
        const QString got = i < outcome.output.size() ? outcome.output[i] : QStringLiteral("<nothing>");
        EXPECT_EQ(got.toStdString(), want.toStdString()) << "output line " << i + 1;
    }
}

} // namespace lmf::test
