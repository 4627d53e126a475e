/*
 * Converts between the classic run-time error numbers and the 32-bit codes that an Error carries.
 * The one-argument vb() looks up the text for a number and hands both to the two-argument vb(),
 * which packs the number into the low 16 bits below the runtime facility. vbNumber() reverses that
 * packing. The functions share no state, and an unknown number is signalled by an empty text, not
 * by a failure.
 */
#include "error.h"

namespace lmf::automation {

// Matches the classic number itself, so a packed code such as 0x800A000D falls through to the
// default branch; unpack it with vbNumber() first. The one-argument vb() takes an empty result to
// mean "unknown", so a new case must return a non-empty text.
QString Error::vbDescription(int n)
{
    switch (n) {
    case 3: return QStringLiteral("Return without GoSub");
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 10: return QStringLiteral("This array is fixed or temporarily locked");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 14: return QStringLiteral("Out of string space");
    case 17: return QStringLiteral("Can't perform requested operation");
    case 28: return QStringLiteral("Out of stack space");
    case 35: return QStringLiteral("Sub or Function not defined");
    case 48: return QStringLiteral("Error in loading DLL");
    case 51: return QStringLiteral("Internal error");
    case 52: return QStringLiteral("Bad file name or number");
    case 53: return QStringLiteral("File not found");
    case 54: return QStringLiteral("Bad file mode");
    case 55: return QStringLiteral("File already open");
    case 57: return QStringLiteral("Device I/O error");
    case 58: return QStringLiteral("File already exists");
    case 61: return QStringLiteral("Disk full");
    case 62: return QStringLiteral("Input past end of file");
    case 67: return QStringLiteral("Too many files");
    case 68: return QStringLiteral("Device unavailable");
    case 70: return QStringLiteral("Permission denied");
    case 71: return QStringLiteral("Disk not ready");
    case 74: return QStringLiteral("Can't rename with different drive");
    case 75: return QStringLiteral("Path/File access error");
    case 76: return QStringLiteral("Path not found");
    case 91: return QStringLiteral("Object variable not set");
    case 92: return QStringLiteral("For loop not initialized");
    case 94: return QStringLiteral("Invalid use of Null");
    case 322: return QStringLiteral("Can't create necessary temporary file");
    case 424: return QStringLiteral("Object required");
    case 429: return QStringLiteral("ActiveX component can't create object");
    case 430: return QStringLiteral("Class doesn't support Automation");
    case 432: return QStringLiteral("File name or class name not found during Automation operation");
    case 438: return QStringLiteral("Object doesn't support this property or method");
    case 440: return QStringLiteral("Automation error");
    case 445: return QStringLiteral("Object doesn't support this action");
    case 446: return QStringLiteral("Object doesn't support named arguments");
    case 447: return QStringLiteral("Object doesn't support current locale setting");
    case 448: return QStringLiteral("Named argument not found");
    case 449: return QStringLiteral("Argument not optional");
    case 450: return QStringLiteral("Wrong number of arguments or invalid property assignment");
    case 451: return QStringLiteral("Object not a collection");
    case 453: return QStringLiteral("Specified DLL function not found");
    case 455: return QStringLiteral("Code resource lock error");
    case 457: return QStringLiteral("This key is already associated with an element of this collection");
    case 458: return QStringLiteral("Variable uses an Automation type not supported in VBScript");
    case 462: return QStringLiteral("The remote server machine does not exist or is unavailable");
    case 481: return QStringLiteral("Invalid picture");
    case 500: return QStringLiteral("Variable is undefined");
    case 501: return QStringLiteral("Illegal assignment");
    case 502: return QStringLiteral("Object not safe for scripting");
    case 503: return QStringLiteral("Object not safe for initializing");
    case 504: return QStringLiteral("Object not safe for creating");
    case 505: return QStringLiteral("Invalid or unqualified reference");
    case 506: return QStringLiteral("Class not defined");
    case 507: return QStringLiteral("An exception occurred");
    default: return {};
    }
}

// For 13 the result is 0x800A000D with "Type mismatch". For 1000, which has no case, the number is
// still kept, as 0x800A03E8, and just the text is generic.
Error Error::vb(int n)
{
    QString d = vbDescription(n);
    if (d.isEmpty())
        d = QStringLiteral("Unknown runtime error");
    return vb(n, d);
}

// Takes the description as given, even an empty one. The source, line and column keep their
// defaults, for the caller to fill in.
Error Error::vb(int n, const QString &description)
{
    Error e;
    // The mask keeps n out of the facility half: 438 is 0x1B6 and gives 0x800A01B6, while a number
    // above 65535 loses its upper bits. The parts are combined unsigned and then cast back, so the
    // stored number is negative.
    e.number = int32_t(uint32_t(hr::RuntimeFacility) | (uint32_t(n) & 0xFFFFu));
    e.description = description;
    return e;
}

int32_t Error::vbNumber() const
{
    // The whole upper half has to match. 0x800A01B6 masks to 0x800A0000 and yields 438; 0x80040154
    // masks to 0x80040000 and is returned as it is, a negative number.
    if ((uint32_t(number) & 0xFFFF0000u) == uint32_t(hr::RuntimeFacility))
        return int32_t(uint32_t(number) & 0xFFFFu);
    return number;
}

} // namespace lmf::automation
