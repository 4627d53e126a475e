#pragma once

// Test scripts that carry their own expectations, for any engine:
//
//     WScript.Echo 1 + 1        ' expect: 2
//     Err.Raise 5               ' expect error: 5 line 2
//
// Each "' expect: TEXT" is the next line the script must echo; one
// "' expect error: N" (optionally "line L") says the run must fail with that
// error number (at that line). A runner lists the files, runs each with the
// objects its engine offers and hands the outcome to checkScriptOutcome.

#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace lmf::test {

struct ScriptFile
{
    QString path;
    std::string name; // usable as a test name
};

inline void PrintTo(const ScriptFile &file, std::ostream *os)
{
    *os << file.path.toStdString();
}

// The files of `folder` matching `pattern`, in name order, named
// `prefix` + their base name with every character but letters and digits
// made "_".
std::vector<ScriptFile> scriptFiles(const QString &folder, const std::string &prefix = {},
                                    const QString &pattern = QStringLiteral("*.vbs"));

struct ExpectScript
{
    QString source;
    QStringList output;
    int error = 0;     // 0: the run must succeed
    int errorLine = 0; // 0: any line
};

// The script and its expectations; nothing when the file cannot be read.
std::optional<ExpectScript> readExpectScript(const QString &path);

struct ScriptOutcome
{
    bool ok = true;
    int error = 0; // the script language's own number
    int line = 0;
    QString description;
    QStringList output;
};

// Reports a GoogleTest failure for every difference between what the script
// expects and what its run did.
void checkScriptOutcome(const ExpectScript &expected, const ScriptOutcome &outcome);

} // namespace lmf::test
