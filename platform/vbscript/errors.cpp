/*
 * Turns error numbers into message texts and into the exceptions that carry them. A call to
 * throwError builds a RuntimeError through RuntimeError::of, which looks the number up with
 * errorText and fills in the source, and then throws it for a trap further up the call chain to
 * catch. ScriptError, the form in which a failure is reported to the owner, is only formatted
 * here. The one piece of shared state is the message table, which is built on first use and then
 * only read.
 */
#include "errors.h"

#include <QHash>

namespace lmf::vbscript {

// Looks the number up in a table that covers both run-time and compilation errors. An unlisted
// number gives an empty string instead of a substitute text, so a caller can tell that it is
// unknown; RuntimeError::of depends on this.
QString errorText(int number)
{
    // Being a function-local static, the table is built once, on the first call. ErrNameRedefined
    // and ErrNameRedefinedRt have the same value, 1041, so a single entry serves both. A number
    // added to the enum needs an entry here too, or it is reported as an unknown runtime error.
    static const QHash<int, QString> texts = {
        {ErrInvalidCall, QStringLiteral("Invalid procedure call or argument")},
        {ErrOverflow, QStringLiteral("Overflow")},
        {ErrOutOfMemory, QStringLiteral("Out of memory")},
        {ErrSubscript, QStringLiteral("Subscript out of range")},
        {ErrArrayLocked, QStringLiteral("This array is fixed or temporarily locked")},
        {ErrDivisionByZero, QStringLiteral("Division by zero")},
        {ErrTypeMismatch, QStringLiteral("Type mismatch")},
        {ErrOutOfStringSpace, QStringLiteral("Out of string space")},
        {ErrOutOfStack, QStringLiteral("Out of stack space")},
        {ErrSubNotDefined, QStringLiteral("Sub or Function not defined")},
        {ErrObjectNotSet, QStringLiteral("Object variable not set")},
        {ErrForNotInitialized, QStringLiteral("For loop not initialized")},
        {ErrInvalidNull, QStringLiteral("Invalid use of Null")},
        {ErrObjectRequired, QStringLiteral("Object required")},
        {ErrCannotCreate, QStringLiteral("ActiveX component can't create object")},
        {ErrNoMember, QStringLiteral("Object doesn't support this property or method")},
        {ErrWrongArgCount, QStringLiteral("Wrong number of arguments or invalid property assignment")},
        {ErrNotCollection, QStringLiteral("Object not a collection")},
        {ErrUnsupportedType, QStringLiteral("Variable uses an Automation type not supported in VBScript")},
        {ErrUndefined, QStringLiteral("Variable is undefined")},
        {ErrIllegalAssignment, QStringLiteral("Illegal assignment")},
        {ErrInvalidReference, QStringLiteral("Invalid or unqualified reference")},
        {ErrClassNotDefined, QStringLiteral("Class not defined")},
        {ErrSyntax, QStringLiteral("Syntax error")},
        {ErrExpectedColon, QStringLiteral("Expected ':'")},
        {ErrExpectedLParen, QStringLiteral("Expected '('")},
        {ErrExpectedRParen, QStringLiteral("Expected ')'")},
        {ErrExpectedIdentifier, QStringLiteral("Expected identifier")},
        {ErrExpectedEquals, QStringLiteral("Expected '='")},
        {ErrExpectedIf, QStringLiteral("Expected 'If'")},
        {ErrExpectedTo, QStringLiteral("Expected 'To'")},
        {ErrExpectedEnd, QStringLiteral("Expected 'End'")},
        {ErrExpectedFunction, QStringLiteral("Expected 'Function'")},
        {ErrExpectedSub, QStringLiteral("Expected 'Sub'")},
        {ErrExpectedThen, QStringLiteral("Expected 'Then'")},
        {ErrExpectedWend, QStringLiteral("Expected 'Wend'")},
        {ErrExpectedLoop, QStringLiteral("Expected 'Loop'")},
        {ErrExpectedNext, QStringLiteral("Expected 'Next'")},
        {ErrExpectedCase, QStringLiteral("Expected 'Case'")},
        {ErrExpectedSelect, QStringLiteral("Expected 'Select'")},
        {ErrExpectedExpression, QStringLiteral("Expected expression")},
        {ErrExpectedStatement, QStringLiteral("Expected statement")},
        {ErrExpectedEndOfStatement, QStringLiteral("Expected end of statement")},
        {ErrExpectedInteger, QStringLiteral("Expected integer constant")},
        {ErrExpectedWhileUntil, QStringLiteral("Expected 'While' or 'Until'")},
        {ErrExpectedWith, QStringLiteral("Expected 'With'")},
        {ErrIdentifierTooLong, QStringLiteral("Identifier too long")},
        {ErrInvalidNumber, QStringLiteral("Invalid number")},
        {ErrInvalidCharacter, QStringLiteral("Invalid character")},
        {ErrUnterminatedString, QStringLiteral("Unterminated string constant")},
        {ErrInvalidMe, QStringLiteral("Invalid use of 'Me' keyword")},
        {ErrLoopWithoutDo, QStringLiteral("'loop' without 'do'")},
        {ErrInvalidExit, QStringLiteral("Invalid 'exit' statement")},
        {ErrInvalidForVariable, QStringLiteral("Invalid 'for' loop control variable")},
        {ErrNameRedefined, QStringLiteral("Name redefined")},
        {ErrParenthesesOnSub, QStringLiteral("Cannot use parentheses when calling a Sub")},
        {ErrExpectedLiteral, QStringLiteral("Expected literal constant")},
        {ErrExpectedIn, QStringLiteral("Expected 'In'")},
        {ErrExpectedClass, QStringLiteral("Expected 'Class'")},
        {ErrOnlyInClass, QStringLiteral("Must be defined inside a Class")},
        {ErrExpectedLetSetGet, QStringLiteral("Expected Let or Set or Get in property declaration")},
        {ErrExpectedProperty, QStringLiteral("Expected 'Property'")},
        {ErrInitTermArguments, QStringLiteral("Class initialize or terminate do not have arguments")},
        {ErrPropertyNeedsArgument, QStringLiteral("Property Set or Let must have at least one argument")},
        {ErrUnexpectedNext, QStringLiteral("Unexpected 'Next'")},
        {ErrRegExpSyntax, QStringLiteral("Syntax error in regular expression")},
        {ErrInterrupted, QStringLiteral("Script interrupted")},
        // The runtime's file and collection errors, which Err.Raise of the
        // bare number (the usual re-raise) must describe too.
        {51, QStringLiteral("Internal error")},
        {52, QStringLiteral("Bad file name or number")},
        {53, QStringLiteral("File not found")},
        {54, QStringLiteral("Bad file mode")},
        {55, QStringLiteral("File already open")},
        {57, QStringLiteral("Device I/O error")},
        {58, QStringLiteral("File already exists")},
        {61, QStringLiteral("Disk full")},
        {62, QStringLiteral("Input past end of file")},
        {67, QStringLiteral("Too many files")},
        {68, QStringLiteral("Device unavailable")},
        {70, QStringLiteral("Permission denied")},
        {71, QStringLiteral("Disk not ready")},
        {74, QStringLiteral("Can't rename with different drive")},
        {75, QStringLiteral("Path/File access error")},
        {76, QStringLiteral("Path not found")},
        {457, QStringLiteral("This key is already associated with an element of this collection")},
    };
    return texts.value(number);
}

// Builds an error with number, description and source set. Line and trace keep their defaults,
// since the place of the failure is not known at this point and is filled in as the error travels
// outward.
RuntimeError RuntimeError::of(int number)
{
    QString text = errorText(number);
    // Scripts can raise numbers of their own choosing, so one without a table entry still gets a
    // description; the number itself is kept as given.
    if (text.isEmpty())
        text = QStringLiteral("Unknown runtime error");
    RuntimeError e;
    e.number = number;
    e.description = text;
    e.source = kRuntimeErrorSource;
    return e;
}

// Adds the name involved to the error. It goes into detail alone, so description remains the bare
// message that a script sees.
RuntimeError RuntimeError::of(int number, const QString &detail)
{
    RuntimeError e = of(number);
    e.detail = detail;
    return e;
}

void throwError(int number)
{
    throw RuntimeError::of(number);
}

// As above, for errors where the owner's report should also name what was involved.
void throwError(int number, const QString &detail)
{
    throw RuntimeError::of(number, detail);
}

QString ScriptError::toString() const
{
    QString text = source + QStringLiteral(" ") + QString::number(number) + QStringLiteral(": ") + description;
    if (line > 0)
        text += QStringLiteral(" [line ") + QString::number(line) + QLatin1Char(']');
    return text;
}

} // namespace lmf::vbscript
