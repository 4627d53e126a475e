// corvalin_script run as a process on the small scripts in data/.

#include <gtest/gtest.h>

#include "classregistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace {

// One run of the runner with what it must produce. The initialisers in kRows fill the fields by
// position, so a new field belongs at the end with a default, as knownBug has; the rows can then
// leave it out.
struct Row
{
    // Becomes the last part of the test's name, so it must be unique among the rows and hold
    // nothing but letters, digits and underscores, or googletest refuses to register it.
    const char *name;
    QStringList args;
    int exitCode;
    QString out;      // the whole standard output
    QString errRegex; // searched in standard error; empty: standard error stays empty
    const char *knownBug = nullptr; // why the row is skipped for now
};

// Googletest finds this by argument-dependent lookup, so it has to stay in Row's own namespace.
// Without it a failing test would show the row as raw bytes, pointers included.
void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

// Must stay above kRows: objects at namespace scope in one source file are initialised in the
// order they are written, and the rows copy this string while they are built.
const QString kTimeout = QStringLiteral("--timeout");

// Scripts are named without a folder because the process starts inside data/, and the runner
// repeats the name as given, which lets patterns begin with "^calc\\.js". The numbers 0 to 3 are
// the values of ExitCode. A row may expect output along with code 3: teardown.vbs has its "done"
// written and flushed by runTool before the engine is released, and then the watchdog ends the
// process after 0.5 seconds plus the 2 seconds of grace.
const Row kRows[] = {
    // Global code only.
    {"js_global_code", {"global.js"}, 0, "", ""},
    {"vbs_global_code_defines_functions", {"calc.vbs"}, 0, "", ""},
    // A function with an argument; the global code ran first.
    {"js_text_argument", {"calc.js", "greet", "World"}, 0, "Hello, World!\n", ""},
    {"vbs_text_argument_name_ignores_case", {"calc.vbs", "greet", "World"}, 0, "Hi World\n", ""},
    {"vbs_argument_like_an_option", {"calc.vbs", "Half", "-3"}, 0, "-1.5\n", ""},
    {"js_no_argument_is_empty_text", {"calc.js", "isBlank"}, 0, "true\n", ""},
    {"vbs_no_argument_is_empty_text", {"calc.vbs", "IsBlank"}, 0, "True\n", ""},
    {"utf8_argument_and_output", {"calc.js", "greet", "Zoë 日本"}, 0, "Hello, Zoë 日本!\n", ""},
    {"utf8_argument_is_decoded", {"calc.js", "charCount", "日本"}, 0, "2\n", ""},
    // Numbers, booleans and empty values as each language prints them.
    {"js_number", {"calc.js", "half", "3"}, 0, "1.5\n", ""},
    {"js_number_shortest_round_trip", {"calc.js", "sum"}, 0, "0.30000000000000004\n", ""},
    {"vbs_number", {"calc.vbs", "Half", "3"}, 0, "1.5\n", ""},
    {"vbs_number_15_digits", {"calc.vbs", "Sum"}, 0, "0.3\n", ""},
    {"js_boolean", {"calc.js", "isBlank", "x"}, 0, "false\n", ""},
    {"vbs_boolean", {"calc.vbs", "IsBlank", "x"}, 0, "False\n", ""},
    {"js_undefined_result", {"calc.js", "silent"}, 0, "\n", ""},
    {"vbs_empty_result", {"calc.vbs", "Silent"}, 0, "\n", ""},
    {"js_null_result_has_no_text", {"calc.js", "nullResult"}, 1, "", "calc\\.js: the result of nullResult has no text"},
    // The language follows the name's ending, ignoring case.
    {"upper_case_vbs_is_vbscript", {"Upper.VBS", "IsVB"}, 0, "True\n", ""},
    // The named item "external".
    {"js_external_kza", {"calc.js", "hasHost"}, 0, "true\n", ""},
    {"vbs_external_kza", {"calc.vbs", "HasHost"}, 0, "True\n", ""},
    {"vbs_external_create_object_fails_quietly", {"calc.vbs", "NoObject"}, 0, "True\n", ""},
    // Errors with their lines.
    {"js_parse_error", {"parse_error.js"}, 1, "", "^parse_error\\.js\\(3\\): \\S"},
    {"vbs_parse_error", {"parse_error.vbs"}, 1, "", "^parse_error\\.vbs\\(3\\): Microsoft VBScript compilation error \\d+: \\S"},
    {"vbs_runtime_error_in_global_code", {"global_error.vbs"}, 1, "",
     "^global_error\\.vbs\\(4\\): Microsoft VBScript runtime error 11: Division by zero"},
    {"js_runtime_error_in_function", {"calc.js", "fail"}, 1, "", "^calc\\.js\\(15\\): \\S"},
    {"js_thrown_value_in_function", {"calc.js", "throwText"}, 1, "", "^calc\\.js(\\(18\\))?: .*not a number"},
    {"vbs_runtime_error_in_function", {"calc.vbs", "Divide", "0"}, 1, "",
     "^calc\\.vbs\\(33\\): Microsoft VBScript runtime error 11: Division by zero"},
    // Unknown functions, missing files, bad command lines.
    {"js_unknown_function", {"calc.js", "nope"}, 2, "", "calc\\.js has no function nope"},
    {"vbs_unknown_function", {"calc.vbs", "Nope", "x"}, 2, "", "calc\\.vbs has no function Nope"},
    {"js_variable_is_not_a_function", {"calc.js", "greeting"}, 2, "", "has no function greeting"},
    {"vbs_variable_is_not_a_function", {"calc.vbs", "prefix"}, 2, "", "has no function prefix"},
    {"missing_file", {"missing.js"}, 2, "", "cannot open missing\\.js"},
    {"folder_is_not_a_file", {"."}, 2, "", "is a folder"},
    {"no_file", {}, 2, "", "no script file given"},
    {"too_many_arguments", {"calc.js", "greet", "a", "b"}, 2, "", "too many arguments"},
    {"unknown_option", {"--fast", "calc.js"}, 2, "", "unknown option --fast"},
    {"bad_timeout", {"--timeout", "soon", "calc.js"}, 2, "", "--timeout"},
    // Run-away scripts.
    {"js_timeout_in_function", {kTimeout, "0.5", "calc.js", "spin"}, 3, "", "calc\\.js: stopped after 0\\.5 seconds"},
    {"vbs_timeout_in_function", {"--timeout=0.5", "calc.vbs", "Spin"}, 3, "", "stopped after"},
    {"vbs_timeout_in_global_code", {kTimeout, "0.5", "spin.vbs"}, 3, "", "spin\\.vbs: stopped after"},
    {"timeout_not_reached", {kTimeout, "30", "calc.vbs", "Half", "5"}, 0, "2.5\n", ""},
    // Only functions the script defines can be called: never a built-in.
    {"js_eval_is_no_function", {"hostile.js", "eval", "1+1"}, 2, "", "hostile\\.js has no function eval"},
    {"js_eval_any_case", {"hostile.js", "EVAL", "1+1"}, 2, "", "has no function EVAL"},
    {"js_function_constructor", {"hostile.js", "Function", "return 1"}, 2, "", "has no function Function"},
    {"js_builtin_under_another_name", {"hostile.js", "alias", "1+1"}, 2, "", "has no function alias"},
    {"js_host_builtin", {"hostile.js", "ActiveXObject", "WScript.Shell"}, 2, "", "has no function ActiveXObject"},
    {"js_named_item", {"hostile.js", "external", ""}, 2, "", "has no function external"},
    {"js_function_the_script_made", {"hostile.js", "made", "x"}, 0, "made x\n", ""},
    {"js_function_expression", {"hostile.js", "expressed", "x"}, 0, "expressed x\n", ""},
    {"js_bound_eval", {"hostile.js", "run", "external.WriteTextFile('x', 'y')"}, 2, "", "has no function run"},
    {"js_builtin_held_by_a_variable", {"hostile.js", "parse", "1"}, 2, "", "has no function parse"},
    {"js_prototype_builtin_held_by_a_variable", {"hostile.js", "joiner", ","}, 2, "", "has no function joiner"},
    {"js_removed_constructor_held_by_a_variable", {"hostile.js", "symbolMaker", "x"}, 2, "", "has no function symbolMaker"},
    {"js_inherited_toString", {"hostile.js", "toString"}, 2, "", "has no function toString"},
    {"js_inherited_valueOf", {"hostile.js", "valueOf"}, 2, "", "has no function valueOf"},
    {"js_inherited_hasOwnProperty", {"hostile.js", "hasOwnProperty", "x"}, 2, "", "has no function hasOwnProperty"},
    {"vbs_eval_is_no_function", {"calc.vbs", "Eval", "1+1"}, 2, "", "has no function Eval"},
    {"vbs_execute_is_no_function", {"calc.vbs", "Execute", "x = 1"}, 2, "", "has no function Execute"},
    // Results and errors that hold themselves, text that never ends.
    {"js_result_holding_itself", {"hostile.js", "selfArray"}, 0, "1,\n", ""},
    {"js_error_holding_itself", {"hostile.js", "selfError"}, 1, "", "^hostile\\.js(\\(\\d+\\))?: "},
    {"js_thrown_array_holding_itself", {"hostile.js", "selfThrow"}, 1, "", "^hostile\\.js(\\(\\d+\\))?: .*2,"},
    {"vbs_default_property_giving_itself", {"selfdefault.vbs", "Make"}, 1, "", "the result of Make has no text"},
    {"js_text_that_throws", {"hostile.js", "throwingText"}, 1, "", "has no text: no text"},
    {"js_text_too_long", {"hostile.js", "hugeJoin"}, 1, "", "has no text: Out of memory"},
    {"js_newer_globals_removed", {"hostile.js", "newerGlobals"}, 0,
     "undefined undefined undefined undefined undefined undefined undefined\n", ""},
    {"js_pattern_nested_too_deeply", {"hostile.js", "deepPattern"}, 1, "", "nested too deeply"},
    {"js_patterns_still_work", {"hostile.js", "patterns"}, 0, "a true true true\n", ""},
    // A fired time limit always ends the run with 3.
    {"js_looping_text_times_out", {kTimeout, "0.5", "hostile.js", "loopingText"}, 3, "", "stopped after 0\\.5 seconds"},
    {"js_caught_interrupt_times_out", {kTimeout, "0.5", "hostile.js", "catchEverything"}, 3, "", "stopped after"},
    {"js_recursive_catch_times_out", {kTimeout, "0.5", "hostile.js", "recursiveCatch"}, 3, "", "stopped after"},
    {"no_limit_with_timeout_0", {kTimeout, "0", "calc.js", "greet", "x"}, 0, "Hello, x!\n", ""},
    // The limit holds until the process ends, also while the engine is released.
    {"vbs_endless_class_terminate_times_out", {kTimeout, "0.5", "teardown.vbs", "Result"}, 3, "done\n", "stopped after"},
    // Help and version.
    {"help", {"--help"}, 0, "", ""},
    {"version", {"--version"}, 0, "", ""},
};

class CorvalinScript : public testing::TestWithParam<Row>
{
};

// Checks the real program from outside, since the watchdog may end the whole process with _exit,
// which would take the tests along if runTool were called in here. ASSERT guards the steps without
// which the rest means nothing; the comparisons use EXPECT, so one failing row reports its exit
// code, output and error text together.
TEST_P(CorvalinScript, Runs)
{
    const Row &row = GetParam();
    if (row.knownBug)
        GTEST_SKIP() << row.knownBug;
    // Its destructor kills a process that still runs, so an early return from a failed ASSERT
    // leaves no runner behind.
    QProcess process;
    process.setWorkingDirectory(QStringLiteral(LMF_TEST_DATA_DIR "/data"));
    process.start(QStringLiteral(CORVALIN_SCRIPT_PATH), row.args);
    // Tells a program that could not be launched from one that ran and gave the wrong answer.
    ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    // These 60 seconds equal the runner's default limit, so a row that expects code 3 has to pass
    // a shorter --timeout of its own. With 0.5 seconds the runner ends after about 2.5 at the
    // latest, grace included.
    ASSERT_TRUE(process.waitForFinished(60000)) << "the runner did not end";
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());

    // An exit code means something only after a normal exit, so a crash is reported on its own.
    // The watchdog's _exit(3) counts as normal; death by a signal does not.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), row.exitCode) << err.toStdString();
    // The help and version rows leave `out` empty because their text is checked by pattern here;
    // their exit code and silent standard error are still checked like those of other rows.
    if (row.args == QStringList{"--help"}) {
        EXPECT_TRUE(out.startsWith(QLatin1String("Usage: corvalin_script"))) << out.toStdString();
        // The default limit and how to lift it.
        EXPECT_TRUE(out.contains(QLatin1String("60 when")) && out.contains(QLatin1String("0 for no limit")))
            << out.toStdString();
    } else if (row.args == QStringList{"--version"}) {
        // Asks for three numbers, such as 1.2.3, without naming them, so a new version needs no
        // change here.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^corvalin_script \\d+\\.\\d+\\.\\d+\n$")).match(out).hasMatch())
            << out.toStdString();
    } else {
        // The whole output is compared, line end included: a result with empty text must print
        // "\n", while a failed call must print nothing.
        EXPECT_EQ(out.toStdString(), row.out.toStdString());
    }
    // An empty pattern demands silence, so even a stray library warning fails the row. Other
    // patterns are searched for anywhere in the text; "^" ties one to the very start of standard
    // error, as multiline matching is off.
    if (row.errRegex.isEmpty())
        EXPECT_EQ(err.toStdString(), "");
    else
        EXPECT_TRUE(QRegularExpression(row.errRegex).match(err).hasMatch())
            << "standard error: " << err.toStdString() << "\nexpected to match: " << row.errRegex.toStdString();
}

// The lambda names tests after their rows, as in Rows/CorvalinScript.Runs/js_number, so a filter
// can pick one and adding a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Rows, CorvalinScript, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

// A named pipe as the script file is refused at once, before anything
// waits to read it.
TEST(CorvalinScriptFiles, NamedPipeIsRefusedWithoutWaiting)
{
    // Declared before the process, so on leaving, the process is killed first if need be, and then
    // the folder goes with the pipe in it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("pipe.js"));
    // Nothing ever opens the writing end, so an ordinary blocking open for reading would wait
    // forever. The runner opens with O_NONBLOCK and then turns the pipe down by its file type.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QProcess process;
    process.start(QStringLiteral(CORVALIN_SCRIPT_PATH), {pipe});
    // The runner creates its watchdog after reading the file, so its own time limit could not end
    // a wait on the pipe; this wait is what catches one.
    ASSERT_TRUE(process.waitForFinished(30000)) << "the runner waited on the pipe";
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(QLatin1String("not a regular file")));
}

// Whether the process is gone (a zombie nobody reaps counts as gone).
bool processEnded(long pid)
{
    // No entry under /proc means the process has ended and been reaped.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The program name in parentheses may itself hold ")" or spaces, so the state is looked for
    // after the last one: in "42 (a) b) Z 1" the text two characters past it is "Z".
    const qsizetype close = text.lastIndexOf(')');
    // Text without a ")" counts as ended too, since the process can vanish between the open and
    // the read, which then gives nothing.
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

// A program the script started and waits for ends with the time limit,
// with its whole process group, and its output stays off the result.
TEST(CorvalinScriptTimeout, ProgramsTheScriptStartedEndWithTheLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray registry = QFile::encodeName(dir.filePath(QStringLiteral("registry.ini")));
    // Set before the registration and the start, so that this process and the runner, which
    // inherits the environment, see the same value.
    qputenv("LMF_REGISTRY_FILE", registry);
    auto registered = lmf::automation::ClassRegistry::registerServer(QStringLiteral(LMF_UTILITIES_PATH));
    ASSERT_TRUE(registered.ok() && registered.value() == 0);

    const QString pidFile = dir.filePath(QStringLiteral("child.pid"));
    QProcess process;
    process.setWorkingDirectory(QStringLiteral(LMF_TEST_DATA_DIR "/data"));
    // The one-second limit must leave the script time to start its program and the program time to
    // record its process id; the check of the pid file below fails otherwise.
    process.start(QStringLiteral(CORVALIN_SCRIPT_PATH), {kTimeout, QStringLiteral("1"), QStringLiteral("child.vbs"),
                                                         QStringLiteral("Run"), pidFile});
    ASSERT_TRUE(process.waitForFinished(60000)) << "the runner did not end";
    // Removed once the runner has ended, so later tests in this process do not inherit it.
    qunsetenv("LMF_REGISTRY_FILE");
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 3) << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).toStdString(), "");
    // Proves that the program really ran; otherwise one that never started would pass as ended.
    QFile pidText(pidFile);
    ASSERT_TRUE(pidText.open(QIODevice::ReadOnly)) << "the program never started: " << err.toStdString();
    const long pid = pidText.readAll().trimmed().toLong();
    // toLong gives 0 for text that is no number, and kill with 0 would signal the test's own
    // process group.
    ASSERT_GT(pid, 0);
    // The kill was sent before the runner ended; its delivery may trail.
    for (int i = 0; i < 100 && !processEnded(pid); ++i)
        QThread::msleep(50);
    // The loop may also stop on its count, after 100 waits of 50 ms, about 5 seconds, so the state
    // is read once more. It is stored before the clean-up kill below, which therefore cannot turn
    // a failure into a pass.
    const bool ended = processEnded(pid);
    if (!ended)
        ::kill(pid_t(pid), SIGKILL);
    EXPECT_TRUE(ended) << "the started program outlived the limit";
}

} // namespace

