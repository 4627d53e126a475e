#pragma once

#include <QString>
#include <QStringList>

namespace lmf::vbscript {

// The language's own error numbers. Run-time errors are below 1000,
// compilation errors from 1001 on.
enum ErrorNumber : int {
    ErrInvalidCall = 5,
    ErrOverflow = 6,
    ErrOutOfMemory = 7,
    ErrSubscript = 9,
    ErrArrayLocked = 10,
    ErrDivisionByZero = 11,
    ErrTypeMismatch = 13,
    ErrOutOfStringSpace = 14,
    ErrOutOfStack = 28,
    ErrSubNotDefined = 35,
    ErrObjectNotSet = 91,
    ErrForNotInitialized = 92,
    ErrInvalidNull = 94,
    ErrObjectRequired = 424,
    ErrCannotCreate = 429,
    ErrUnsupportedType = 458,
    ErrNoMember = 438,
    ErrWrongArgCount = 450,
    ErrNotCollection = 451,
    ErrUndefined = 500,
    ErrIllegalAssignment = 501,
    ErrInvalidReference = 505,
    ErrClassNotDefined = 506,
    ErrNameRedefinedRt = 1041,

    ErrSyntax = 1002,
    ErrExpectedColon = 1003,
    ErrExpectedLParen = 1005,
    ErrExpectedRParen = 1006,
    ErrExpectedIdentifier = 1010,
    ErrExpectedEquals = 1011,
    ErrExpectedIf = 1012,
    ErrExpectedTo = 1013,
    ErrExpectedEnd = 1014,
    ErrExpectedFunction = 1015,
    ErrExpectedSub = 1016,
    ErrExpectedThen = 1017,
    ErrExpectedWend = 1018,
    ErrExpectedLoop = 1019,
    ErrExpectedNext = 1020,
    ErrExpectedCase = 1021,
    ErrExpectedSelect = 1022,
    ErrExpectedExpression = 1023,
    ErrExpectedStatement = 1024,
    ErrExpectedEndOfStatement = 1025,
    ErrExpectedInteger = 1026,
    ErrExpectedWhileUntil = 1027,
    ErrExpectedWith = 1029,
    ErrIdentifierTooLong = 1030,
    ErrInvalidNumber = 1031,
    ErrInvalidCharacter = 1032,
    ErrUnterminatedString = 1033,
    ErrInvalidMe = 1037,
    ErrLoopWithoutDo = 1038,
    ErrInvalidExit = 1039,
    ErrInvalidForVariable = 1040,
    ErrNameRedefined = 1041,
    ErrParenthesesOnSub = 1044,
    ErrExpectedLiteral = 1045,
    ErrExpectedIn = 1046,
    ErrExpectedClass = 1047,
    ErrOnlyInClass = 1048,
    ErrExpectedLetSetGet = 1049,
    ErrExpectedProperty = 1050,
    ErrInitTermArguments = 1053,
    ErrPropertyNeedsArgument = 1054,
    ErrUnexpectedNext = 1055,
    ErrRegExpSyntax = 5017,

    // Not a language error: the owner stopped the script (E_ABORT).
    ErrInterrupted = -2147467260,
};

// The message the language gives for an error number; empty when unknown.
QString errorText(int number);

inline const QString kRuntimeErrorSource = QStringLiteral("Microsoft VBScript runtime error");
inline const QString kCompileErrorSource = QStringLiteral("Microsoft VBScript compilation error");

// A run-time error on its way up to the nearest error trap. Thrown by the
// evaluator, the runtime library and objects called from script.
struct RuntimeError
{
    int number = 0;
    QString description;   // the bare text, as Err.Description gives it
    QString detail;        // the name involved, for the report to the owner
    QString helpFile;
    int helpContext = 0;
    QString source;
    int line = 0;        // where it happened; set on the way out
    QStringList trace;   // procedures it passed through, innermost first

    static RuntimeError of(int number);
    static RuntimeError of(int number, const QString &detail);
};

[[noreturn]] void throwError(int number);
[[noreturn]] void throwError(int number, const QString &detail);

// The owner stopped the script. Not a RuntimeError, so that no error trap
// can swallow it.
struct Interrupted
{
};

// What a failed parse or run reports to the owner.
struct ScriptError
{
    int number = 0;
    QString description;
    QString source;
    int line = 0;        // 1-based; 0 when unknown
    int column = 0;      // 1-based; 0 when unknown
    QStringList trace;   // innermost call first, "Name (line N)"
    bool compileError = false;

    QString toString() const;
};

} // namespace lmf::vbscript
