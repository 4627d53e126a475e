// Built-in date and time functions.
#include "builtins.h"
#include <QDateTime>

#include <cmath>

namespace lmf::vbscript {

namespace {

using namespace builtin;

// ---- dates and times ----

double nowSerial()
{
    // The clock is read once, so date and time belong to the same moment even around midnight.
    // Milliseconds are dropped.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return dateSerial(d.year(), d.month(), d.day()) + timeSerial(t.hour(), t.minute(), t.second());
}

Value fnNow(Interpreter &, Args) { return Value::date(nowSerial()); }
Value fnDate(Interpreter &, Args) { return Value::date(std::floor(nowSerial())); }
Value fnTime(Interpreter &, Args)
{
    const double n = nowSerial();
    return Value::date(n - std::floor(n));
}

Value fnTimer(Interpreter &, Args)
{
    // Seconds since midnight, with the milliseconds as a fraction.
    return Value::single(float(QTime::currentTime().msecsSinceStartOfDay() / 1000.0));
}

// Part is an index into the parts array below: 0 to 2 pick year, month and day, 3 to 5 hour,
// minute and second. The table at the end instantiates one function for each, so the array's order
// must match it.
template <int Part>
Value datePart(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const double d = toDate(plain(*a[0]));
    int y, m, day, h, mi, s;
    dateParts(d, y, m, day);
    timeParts(d, h, mi, s);
    const int parts[] = {y, m, day, h, mi, s};
    return Value::integer(int16_t(parts[Part]));
}

// Gives 1 to 7, counted from firstDay, where 1 is Sunday and 7 is Saturday.
int weekdayOf(double serial, int firstDay)
{
    // Serial 0 (30 December 1899) was a Saturday (7 with Sunday first).
    const int64_t days = int64_t(std::floor(serial));
    // The second modulo makes negative remainders positive for days before serial 0. Serial -10
    // gives -4, then 3, then 4, a Wednesday.
    const int sundayBased = int(((days + 6) % 7 + 7) % 7) + 1;
    // Shifts the count to the requested first day: a Saturday (7) in a week starting on Monday (2)
    // gives (7 - 2 + 7) % 7 + 1 = 6.
    return (sundayBased - firstDay + 7) % 7 + 1;
}

// Reads an optional first day of the week. An omitted argument and 0 both mean Sunday; anything
// else outside 1 to 7 is an invalid call.
int firstDayArg(Args a, size_t i)
{
    if (!given(a, i))
        return 1;
    int32_t d = lng(a, i);
    if (d == 0)
        d = 1;
    if (d < 1 || d > 7)
        throwError(ErrInvalidCall);
    return d;
}

Value fnWeekday(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    return Value::integer(int16_t(weekdayOf(toDate(plain(*a[0])), firstDayArg(a, 1))));
}

// Moves a date by calendar months, keeping the time of day and shortening the day where the target
// month has fewer days.
double addMonths(double serial, int64_t months)
{
    int y, m, d;
    dateParts(serial, y, m, d);
    const double time = serial - std::trunc(serial);
    // Months are counted from year 0 with January as 0, so division and remainder give year and
    // month. For 31 January 2024 plus one month the total is 24289, which is year 2024, month 2,
    // and the day is cut to 29.
    int64_t total = int64_t(y) * 12 + (m - 1) + months;
    const int ny = int(total / 12), nm = int(total % 12) + 1;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int maxDay = days[nm - 1];
    if (nm == 2 && ((ny % 4 == 0 && ny % 100 != 0) || ny % 400 == 0))
        maxDay = 29;
    if (ny < 100 || ny > 9999)
        throwError(ErrInvalidCall);
    return dateSerial(ny, nm, std::min(d, maxDay)) + time;
}

Value fnDateAdd(Interpreter &, Args a)
{
    // The interval is read before the Null test, so a Null interval raises an error while a Null
    // amount or date makes the result Null.
    const QString interval = str(a, 0).toLower();
    if (anyNull(a, {1, 2}))
        return Value::null();
    const double n = toDouble(plain(*a[1]));
    const double d = toDate(plain(*a[2]));
    // Fractions of the amount are dropped toward zero: 1.9 adds 1 and -1.9 subtracts 1.
    const int64_t whole = int64_t(std::trunc(n));
    double r;
    // Years and quarters are added as 12 and 3 months, so the day is shortened in the same way: 29
    // February 2024 plus one year is 28 February 2025. The intervals d, y and w all add single
    // days.
    if (interval == QLatin1String("yyyy"))
        r = addMonths(d, whole * 12);
    else if (interval == QLatin1String("q"))
        r = addMonths(d, whole * 3);
    else if (interval == QLatin1String("m"))
        r = addMonths(d, whole);
    else if (interval == QLatin1String("d") || interval == QLatin1String("y") || interval == QLatin1String("w"))
        r = d + double(whole);
    else if (interval == QLatin1String("ww"))
        r = d + double(whole) * 7;
    else if (interval == QLatin1String("h"))
        r = d + double(whole) / 24.0;
    else if (interval == QLatin1String("n"))
        r = d + double(whole) / 1440.0;
    else if (interval == QLatin1String("s"))
        r = d + double(whole) / 86400.0;
    else
        throwError(ErrInvalidCall);
    // The same bounds as checkedDate, but reported as an invalid call instead of an overflow.
    if (r < -657434 || r >= 2958466)
        throwError(ErrInvalidCall);
    return Value::date(r);
}

// Rounds to the nearest second, because a time such as 1/3 of a day has no exact double and plain
// truncation could land one second short.
int64_t wholeSeconds(double serial)
{
    return int64_t(std::llround(serial * 86400.0));
}

// Divides rounding down, where C++ rounds toward zero. With b = 60, -1 gives -1 instead of 0;
// otherwise the seconds from -59 to 59 would all share minute 0 and fnDateDiff would miss a
// boundary.
int64_t floorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Mostly counts the calendar or clock boundaries between two dates, not the time elapsed: from 31
// December 2023 to 1 January 2024 is one year. The interval w is different and counts full spans
// of seven days. The result is negative when the second date is the earlier one.
Value fnDateDiff(Interpreter &, Args a)
{
    const QString interval = str(a, 0).toLower();
    if (anyNull(a, {1, 2}))
        return Value::null();
    const double d1 = toDate(plain(*a[1]));
    const double d2 = toDate(plain(*a[2]));
    const int firstDay = firstDayArg(a, 3);
    int y1, m1, dd1, y2, m2, dd2;
    dateParts(d1, y1, m1, dd1);
    dateParts(d2, y2, m2, dd2);
    int64_t r;
    if (interval == QLatin1String("yyyy"))
        r = y2 - y1;
    else if (interval == QLatin1String("q"))
        r = (int64_t(y2) * 4 + (m2 - 1) / 3) - (int64_t(y1) * 4 + (m1 - 1) / 3);
    else if (interval == QLatin1String("m"))
        r = (int64_t(y2) * 12 + m2) - (int64_t(y1) * 12 + m1);
    else if (interval == QLatin1String("d") || interval == QLatin1String("y"))
        r = int64_t(std::floor(d2)) - int64_t(std::floor(d1));
    else if (interval == QLatin1String("w"))
        r = (int64_t(std::floor(d2)) - int64_t(std::floor(d1))) / 7;
    else if (interval == QLatin1String("ww")) {
        // Week boundaries crossed: count first-days-of-week between the dates.
        const int64_t a1 = int64_t(std::floor(d1)) - (weekdayOf(d1, firstDay) - 1);
        // Each date is moved back to the first day of its week, so the difference is a multiple of
        // 7. With Sunday first, Saturday 6 January 2024 (45297) goes to 45291 and Sunday 7 January
        // (45298) stays, giving one week, where w gives 0.
        const int64_t a2 = int64_t(std::floor(d2)) - (weekdayOf(d2, firstDay) - 1);
        r = (a2 - a1) / 7;
    } else if (interval == QLatin1String("h"))
        r = floorDiv(wholeSeconds(d2), 3600) - floorDiv(wholeSeconds(d1), 3600);
    else if (interval == QLatin1String("n"))
        r = floorDiv(wholeSeconds(d2), 60) - floorDiv(wholeSeconds(d1), 60);
    else if (interval == QLatin1String("s"))
        r = wholeSeconds(d2) - wholeSeconds(d1);
    else
        throwError(ErrInvalidCall);
    // A count small enough for wholeNumber to make an Integer is widened, so small results come
    // back as Long.
    return Value::wholeNumber(r).type() == VarType::Integer ? Value::longValue(int32_t(r)) : Value::wholeNumber(r);
}

// The first day of week 1 of a year: the week holding 1 January, the first
// with four days of the year, or the first whole week.
int64_t firstWeekStart(int year, int firstDay, int firstWeek)
{
    const int64_t jan1 = int64_t(dateSerial(year, 1, 1));
    // The position of 1 January in its week, from 1 to 7; going back wd - 1 days reaches the start
    // of that week.
    const int wd = weekdayOf(double(jan1), firstDay);
    const int64_t weekOfJan1 = jan1 - (wd - 1);
    switch (firstWeek) {
    // 8 - wd is how many days of that week fall in the new year. With Sunday first, Monday 1
    // January 2024 has wd 2, so 6 days, and week 1 starts on 31 December 2023.
    case 2: return 8 - wd >= 4 ? weekOfJan1 : weekOfJan1 + 7;
    case 3: return wd == 1 ? jan1 : weekOfJan1 + 7;
    default: return weekOfJan1;
    }
}

Value fnDatePart(Interpreter &, Args a)
{
    const QString interval = str(a, 0).toLower();
    if (a[1]->isNull())
        return Value::null();
    const double d = toDate(plain(*a[1]));
    const int firstDay = firstDayArg(a, 2);
    int firstWeek = given(a, 3) ? lng(a, 3) : 1;
    if (firstWeek == 0)
        firstWeek = 1;
    if (firstWeek < 1 || firstWeek > 3)
        throwError(ErrInvalidCall);
    int y, m, day, h, mi, s;
    dateParts(d, y, m, day);
    timeParts(d, h, mi, s);
    int r;
    if (interval == QLatin1String("yyyy")) {
        r = y;
    } else if (interval == QLatin1String("q")) {
        r = (m - 1) / 3 + 1;
    } else if (interval == QLatin1String("m")) {
        r = m;
    } else if (interval == QLatin1String("y")) {
        // The day of the year, counted from 1, so 1 February gives 32.
        r = int(int64_t(std::floor(d)) - int64_t(dateSerial(y, 1, 1))) + 1;
    } else if (interval == QLatin1String("d")) {
        r = day;
    } else if (interval == QLatin1String("w")) {
        r = weekdayOf(d, firstDay);
    } else if (interval == QLatin1String("ww")) {
        // Days before week 1 belong to the last week of the year before.
        const int64_t day0 = int64_t(std::floor(d));
        int64_t start = firstWeekStart(y, firstDay, firstWeek);
        // With Monday first and the four-day rule, week 1 of 2021 starts on 4 January. 1 January
        // 2021 lies before that, so the start becomes 30 December 2019, and 368 days later is week
        // 368 / 7 + 1 = 53.
        if (day0 < start)
            start = firstWeekStart(y - 1, firstDay, firstWeek);
        r = int((day0 - start) / 7) + 1;
    } else if (interval == QLatin1String("h")) {
        r = h;
    } else if (interval == QLatin1String("n")) {
        r = mi;
    } else if (interval == QLatin1String("s")) {
        r = s;
    } else {
        throwError(ErrInvalidCall);
    }
    return Value::integer(int16_t(r));
}

Value fnDateSerial(Interpreter &, Args a)
{
    // Unlike the functions that take a date apart, a Null here is an error and does not make the
    // result Null.
    if (anyNull(a, {0, 1, 2}))
        throwError(ErrInvalidNull);
    int32_t y = lng(a, 0);
    // Short years are given a century: 0 to 29 become 2000 to 2029 and 30 to 99 become 1930 to
    // 1999. Other years are used as written.
    if (y >= 0 && y < 30)
        y += 2000;
    else if (y >= 30 && y < 100)
        y += 1900;
    const double r = dateSerial(y, lng(a, 1), lng(a, 2));
    if (r < -657434 || r >= 2958466)
        throwError(ErrInvalidCall);
    return Value::date(r);
}

Value fnTimeSerial(Interpreter &, Args a)
{
    if (anyNull(a, {0, 1, 2}))
        throwError(ErrInvalidNull);
    double t = timeSerial(lng(a, 0), lng(a, 1), lng(a, 2));
    // Whole days carry over into the date part; the time stays positive.
    return Value::date(t);
}

Value fnDateValue(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const double d = toDate(plain(*a[0]));
    // Truncation, not floor, keeps the day of a negative serial, whose fraction still counts
    // forward from midnight: -1.25 gives -1.
    return Value::date(std::trunc(d));
}

Value fnTimeValue(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const double d = toDate(plain(*a[0]));
    // The sign belongs to the day, not to the time, so -1.25 gives 0.25, which is 6:00.
    return Value::date(std::fabs(d - std::trunc(d)));
}

const char *const kMonthNames[] = {"January", "February", "March", "April", "May", "June", "July",
                                   "August", "September", "October", "November", "December"};
// Starts with Sunday, so the index is weekdayOf(d, 1) - 1.
const char *const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

Value fnMonthName(Interpreter &, Args a)
{
    const int32_t m = lng(a, 0);
    if (m < 1 || m > 12)
        throwError(ErrInvalidCall);
    QString name = QString::fromLatin1(kMonthNames[m - 1]);
    if (given(a, 1) && toBool(plain(*a[1])))
        name = name.left(3);
    return Value::string(name);
}

Value fnWeekdayName(Interpreter &, Args a)
{
    const int32_t d = lng(a, 0);
    if (d < 1 || d > 7)
        throwError(ErrInvalidCall);
    const int first = firstDayArg(a, 2);
    // The number is relative to the first day of the week: day 1 with Monday first (2) gives index
    // 1, Monday, and day 7 wraps round to index 0, Sunday.
    QString name = QString::fromLatin1(kDayNames[(d - 1 + first - 1) % 7]);
    if (given(a, 1) && toBool(plain(*a[1])))
        name = name.left(3);
    return Value::string(name);
}

Value fnFormatDateTime(Interpreter &, Args a)
{
    if (a[0]->isNull())
        throwError(ErrTypeMismatch);
    const double d = toDate(plain(*a[0]));
    const int32_t format = given(a, 1) ? lng(a, 1) : 0;
    int y, m, day, h, mi, s;
    dateParts(d, y, m, day);
    timeParts(d, h, mi, s);
    switch (format) {
    case 0:
        return Value::string(formatDate(d));
    case 1:
        // The first call fills %1 and %2 together; each later one fills the lowest marker left, so
        // the day must come before the year.
        return Value::string(QStringLiteral("%1, %2 %3, %4")
                                 .arg(QString::fromLatin1(kDayNames[weekdayOf(d, 1) - 1]),
                                      QString::fromLatin1(kMonthNames[m - 1]))
                                 .arg(day)
                                 .arg(y));
    case 2:
        return Value::string(QStringLiteral("%1/%2/%3").arg(m).arg(day).arg(y));
    case 3:
        // Only the time fraction is formatted. A zero fraction can come back as the bare date of
        // serial 0, which is then replaced by the midnight time.
        return Value::string(formatDate(d - std::trunc(d) == 0 ? 0 : std::fabs(d - std::trunc(d)))
                                 .replace(QStringLiteral("12/30/1899"), QStringLiteral("12:00:00 AM")));
    case 4:
        return Value::string(QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(mi, 2, 10, QLatin1Char('0')));
    default:
        throwError(ErrInvalidCall);
    }
}

// Each row gives the lower-case name, the fewest and the most arguments, and the function. The
// functions index their required arguments without a check and test only optional ones with
// given(), so lowering a minimum means changing the function as well.
const BuiltinInfo kTable[] = {
    {"datepart", 2, 4, fnDatePart, true},
    {"now", 0, 0, fnNow, true},
    {"date", 0, 0, fnDate, true},
    {"time", 0, 0, fnTime, true},
    {"timer", 0, 0, fnTimer, true},
    {"year", 1, 1, datePart<0>, true},
    {"month", 1, 1, datePart<1>, true},
    {"day", 1, 1, datePart<2>, true},
    {"hour", 1, 1, datePart<3>, true},
    {"minute", 1, 1, datePart<4>, true},
    {"second", 1, 1, datePart<5>, true},
    {"weekday", 1, 2, fnWeekday, true},
    {"dateadd", 3, 3, fnDateAdd, true},
    {"datediff", 3, 5, fnDateDiff, true},
    {"dateserial", 3, 3, fnDateSerial, true},
    {"timeserial", 3, 3, fnTimeSerial, true},
    {"datevalue", 1, 1, fnDateValue, true},
    {"timevalue", 1, 1, fnTimeValue, true},
    {"monthname", 1, 2, fnMonthName, true},
    {"weekdayname", 1, 3, fnWeekdayName, true},
    {"formatdatetime", 1, 2, fnFormatDateTime, true},
};

} // namespace

std::span<const BuiltinInfo> dateFunctions()
{
    return kTable;
}

} // namespace lmf::vbscript
