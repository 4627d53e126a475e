// Text of numbers and dates, read and written the US way.
#include "varianttext.h"

#include <QDate>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace lmf::automation::text {

// Reads the digits from start to the end of t, then gives the bits a sign by their width: "&HFFFF"
// is -1, while "&H0FFFF" has five digits and stays 65535, so leading zeros matter. An empty run of
// digits, a sign or a space inside it fails.
static bool parseRadix(QStringView t, int start, int radix, double &out)
{
    if (start >= t.size())
        return false;
    uint64_t v = 0;
    for (int i = start; i < t.size(); ++i) {
        int digit = -1;
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (radix == 16 && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
            digit = c.toLower().unicode() - 'a' + 10;
        if (digit < 0 || digit >= radix)
            return false;
        v = v * uint64_t(radix) + uint64_t(digit);
        // Tested after each digit, so v fits in 32 bits before the next multiplication and the
        // 64-bit sum cannot wrap, however long the text is.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    // Four hex digits or fewer are a 16-bit value, more a 32-bit one.
    const int digits = int(t.size()) - start;
    if (radix == 16 && digits <= 4)
        out = double(int16_t(uint16_t(v)));
    else
        out = double(int32_t(uint32_t(v)));
    return true;
}

// Tries three forms in turn: a radix prefix goes to parseRadix(), text with "," or "$" is stripped
// and parsed again, and the rest is checked character by character before strtod() sees it.
// Callers must go by the result, since out may be overwritten even when it is false.
bool parseNumber(QStringView text, double &out)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.size() > 2 && t[0] == QLatin1Char('&')) {
        const QChar k = t[1].toLower();
        if (k == QLatin1Char('h'))
            return parseRadix(t, 2, 16, out);
        if (k == QLatin1Char('o'))
            return parseRadix(t, 2, 8, out);
        return false;
    }
    if (t.contains(u',') || t.contains(u'$')) {
        // What the US locale's conversions also take: a currency sign before
        // the number (or after its sign) and group separators between the
        // digits before the decimal point ("$1,234.50").
        QString plain;
        qsizetype j = 0;
        if (t[j] == u'+' || t[j] == u'-')
            plain += t[j++];
        if (j < t.size() && t[j] == u'$')
            ++j;
        // The sign may stand on one side of "$" only: "-$5" and "$-5" both become "-5", but "-$-5"
        // becomes "--5", which the second parse refuses.
        if (plain.isEmpty() && j < t.size() && (t[j] == u'+' || t[j] == u'-'))
            plain += t[j++];
        bool integerPart = true;
        for (; j < t.size(); ++j) {
            const QChar c = t[j];
            if (c == u',') {
                // A comma needs a digit on both sides and must come before the first character
                // that is not a digit: "1,234.5" passes, while "1,,2", ",5" and "1.2,3" fail.
                // Group sizes play no part, so "1,2" is 12.
                const bool between = integerPart && j > 0 && j + 1 < t.size() && t[j - 1].isDigit() && t[j + 1].isDigit();
                if (!between)
                    return false;
                continue;
            }
            if (c == u'$')
                return false;
            if (!c.isDigit())
                integerPart = false;
            plain += c;
        }
        // The copy holds neither "," nor "$" here, so the inner call cannot enter this branch
        // again.
        return !plain.contains(u',') && !plain.contains(u'$') && parseNumber(plain, out);
    }
    int i = 0;
    const int n = int(t.size());
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))
        ++i;
    int digits = 0;
    // isDigit() is also true for digits of other scripts; the ASCII limit keeps those away from
    // strtod(), which cannot read them.
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) { ++i; ++digits; }
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) { ++i; ++digits; }
    }
    // Digits on both sides of the point count together, so ".5" and "5." are numbers while "." and
    // "-" are not.
    if (digits == 0)
        return false;
    qsizetype exponentAt = -1;
    if (i < n && QStringView(u"eEdD").contains(t[i])) {
        exponentAt = i;
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        int exp = 0;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) { ++i; ++exp; }
        if (exp == 0)
            return false;
    }
    if (i != n)
        return false;
    // Each character is known to be ASCII by now, so positions in latin match those in t and
    // exponentAt stays valid. strtod() does not know "D" as an exponent and would read "1D3" as 1.
    QByteArray latin = t.toLatin1();
    if (exponentAt >= 0)
        latin[exponentAt] = 'e';   // "1D3" is 1000 too
    out = std::strtod(latin.constData(), nullptr);
    // A value such as "1E999" has become infinity and is refused.
    return std::isfinite(out);
}

QString formatDouble(double d, int significant)
{
    // Also catches negative zero, which printf would write as "-0".
    if (d == 0)
        return QStringLiteral("0");
    char buf[64];
    // %G drops trailing zeros and turns to exponent form once the exponent is below -4 or reaches
    // significant: with 15 digits, 0.1 + 0.2 gives "0.3" and 1e15 gives "1E+15".
    std::snprintf(buf, sizeof buf, "%.*G", significant, d);
    return QString::fromLatin1(buf);
}

QString formatCurrency(int64_t scaled)
{
    const bool negative = scaled < 0;
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude does
    // not fit in the signed type.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
    QString text = QString::number(magnitude / uint64_t(10000));
    if (const uint64_t fraction = magnitude % uint64_t(10000)) {
        // Padding must come before trimming: 10500 leaves 500, which becomes "0500", then "05",
        // and the text is "1.05".
        QString f = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        text += QLatin1Char('.') + f;
    }
    return negative ? QLatin1Char('-') + text : text;
}


// Days from 1 March of year 0 style civil conversion (proleptic Gregorian).
static int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so a leap day is the last day of its year and shifts no later
    // month.
    y -= m <= 2;
    // Rounds down for negative years as well, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // With months counted from March = 0, (153 * n + 2) / 5 is the number of days before month n:
    // 0, 31, 61, 92 and so on. For 30 December n is 9, so doy is 275 + 29 = 304.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days; subtracting 719468 makes 1 January 1970 day 0.
    return era * 146097 + int64_t(doe) - 719468;
}

// The inverse of daysFromCivil(). For z = -25569 the shifted value is 693899, so era is 4, doe
// 109511, yoe 299, doy 304 and mp 9, which gives 30 December 1899.
static void civilFromDays(int64_t z, int &y, int &m, int &d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

// This is -25569; subtracting it turns a day count from 1970 into a serial, so 1 January 1970 is
// 25569.
static const int64_t kEpochDays = daysFromCivil(1899, 12, 30);

double dateSerial(int year, int month, int day)
{
    // Months and days beyond their range roll over, as DateSerial allows.
    int64_t y = year;
    int64_t m = month - 1;
    // Division rounds down for negative months too: month 0 gives m = -1, which takes one year off
    // and becomes 11, December of the year before.
    y += m >= 0 ? m / 12 : -((11 - m) / 12);
    m = ((m % 12) + 12) % 12;
    // Days are added to the first of the month, so day 0 is the last day of the month before and
    // 31 April is 1 May.
    return double(daysFromCivil(y, unsigned(m + 1), 1) - kEpochDays + (day - 1));
}

void dateParts(double serial, int &year, int &month, int &day)
{
    // Cuts toward zero, because the fraction of a negative serial still counts forward within its
    // day: -1.25 is 29 December 1899, 6:00 AM. timeParts() takes the absolute fraction to match.
    const double whole = std::trunc(serial);
    civilFromDays(int64_t(whole) + kEpochDays, year, month, day);
}

void timeParts(double serial, int &hour, int &minute, int &second)
{
    double frac = std::fabs(serial - std::trunc(serial));
    int64_t secs = int64_t(std::llround(frac * 86400.0));
    // Rounding can reach a full day, as 0.999999 does. dateParts() has not moved on to the next
    // day, so the time stays at 23:59:59.
    if (secs >= 86400)
        secs = 86399;
    hour = int(secs / 3600);
    minute = int(secs / 60 % 60);
    second = int(secs % 60);
}

double timeSerial(int hour, int minute, int second)
{
    return (double(hour) * 3600 + double(minute) * 60 + double(second)) / 86400.0;
}

QString formatDate(double serial)
{
    int y, mo, d, h, mi, s;
    dateParts(serial, y, mo, d);
    timeParts(serial, h, mi, s);
    const bool hasDate = std::trunc(serial) != 0;
    const bool hasTime = h || mi || s;
    QString out;
    // Serial 0 has neither a date nor a time part and is written as a date, so the result is not
    // empty.
    if (hasDate || !hasTime)
        out = QStringLiteral("%1/%2/%3").arg(mo).arg(d).arg(y);
    if (hasTime) {
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        // Hours 0 and 12 both show as 12; 13 shows as 1.
        const int h12 = h % 12 == 0 ? 12 : h % 12;
        out += QStringLiteral("%1:%2:%3 %4")
                   .arg(h12)
                   .arg(mi, 2, 10, QLatin1Char('0'))
                   .arg(s, 2, 10, QLatin1Char('0'))
                   .arg(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    }
    return out;
}

// Accepts a prefix of three letters or more ("sep", "Sept"), which is enough to tell the months
// apart; gives 1 to 12, or 0 for no month.
static int monthFromName(const QString &w)
{
    static const char *names[] = {"january", "february", "march", "april", "may", "june", "july",
                                  "august", "september", "october", "november", "december"};
    if (w.size() < 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        const QString full = QString::fromLatin1(names[i]);
        if (full.startsWith(w, Qt::CaseInsensitive))
            return i + 1;
    }
    return 0;
}

// m must be 1 to 12, as it indexes the table.
static int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return days[m - 1];
}

// Works in two passes: the first sorts the text into date numbers, time numbers, a month name and
// AM/PM; the second decides from their count and size which number is year, month or day. serial
// is written only on success.
bool parseDate(const QString &text, double &serial)
{
    // Tokens: numbers with what separated them, month names, AM/PM.
    std::vector<int> dateNums;
    std::vector<int> dateDigits;
    std::vector<int> timeNums;
    int monthName = 0;
    int ampm = 0;   // 1 AM, 2 PM
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 100)
        return false;
    int i = 0;
    const int n = int(t.size());
    while (i < n) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            int start = i;
            int64_t v = 0;
            while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
                v = v * 10 + (t[i].unicode() - '0');
                // Stops long digit runs early, so the later narrowing to int loses nothing.
                if (v > 100000)
                    return false;
                ++i;
            }
            // A number belongs to the time when a colon touches it on either side: in "12/15/2026
            // 2:05" the 2 and the 05 do, the others do not.
            const bool timePart = (i < n && t[i] == QLatin1Char(':'))
                                  || (start > 0 && t[start - 1] == QLatin1Char(':'));
            if (timePart) {
                timeNums.push_back(int(v));
            } else {
                dateNums.push_back(int(v));
                dateDigits.push_back(i - start);
            }
        } else if (c.isLetter()) {
            int start = i;
            while (i < n && t[i].isLetter())
                ++i;
            const QString w = t.mid(start, i - start);
            if (w.compare(QLatin1String("am"), Qt::CaseInsensitive) == 0 || w.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0)
                ampm = 1;
            else if (w.compare(QLatin1String("pm"), Qt::CaseInsensitive) == 0 || w.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0)
                ampm = 2;
            else if (int m = monthFromName(w); m && !monthName)
                monthName = m;
            else {
                // Weekday names are allowed and ignored.
                static const char *days[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
                // A second month name also ends up here and is refused, since it is no weekday.
                bool known = false;
                for (const char *d : days)
                    known = known || (w.size() >= 3 && QString::fromLatin1(d).startsWith(w, Qt::CaseInsensitive));
                if (!known)
                    return false;
            }
        } else if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char(',') || c == QLatin1Char('.')
                   || c == QLatin1Char(':') || c.isSpace()) {
            ++i;
        } else {
            return false;
        }
    }
    if (dateNums.empty() && timeNums.empty() && !monthName)
        return false;
    if (timeNums.size() > 3 || dateNums.size() > 3)
        return false;
    // A lone number with AM/PM is an hour ("3 PM").
    if (timeNums.empty() && ampm && dateNums.size() == 1 && !monthName) {
        timeNums.push_back(dateNums[0]);
        dateNums.clear();
    }
    int year = QDate::currentDate().year(), month = 0, day = 0;
    bool haveDate = false;
    // One or two digits get a century: 29 is 2029, 30 is 1930. Longer years stay as written, which
    // is why the digit counts were kept.
    auto fixYear = [](int y, int digits) { return digits <= 2 ? (y < 30 ? 2000 + y : 1900 + y) : y; };
    if (monthName) {
        haveDate = true;
        month = monthName;
        if (dateNums.size() == 1) {
            day = dateNums[0];
        } else if (dateNums.size() == 2) {
            if (dateNums[0] > 31 || dateDigits[0] > 2) {
                year = fixYear(dateNums[0], dateDigits[0]);
                day = dateNums[1];
            } else {
                day = dateNums[0];
                year = fixYear(dateNums[1], dateDigits[1]);
            }
        } else {
            return false;
        }
    } else if (dateNums.size() == 3) {
        haveDate = true;
        // A first number above 31 or with more than two digits can only be the year, as in
        // "2026-12-15".
        if (dateNums[0] > 31 || dateDigits[0] > 2) {
            year = fixYear(dateNums[0], dateDigits[0]);
            month = dateNums[1];
            day = dateNums[2];
        } else {
            month = dateNums[0];
            day = dateNums[1];
            year = fixYear(dateNums[2], dateDigits[2]);
            // Month first is the rule, and the order turns only when it cannot hold: "25/12/2026"
            // is 25 December, but "12/11/2026" is 11 December.
            if (month > 12 && day <= 12)
                std::swap(month, day);
        }
    } else if (dateNums.size() == 2) {
        haveDate = true;
        month = dateNums[0];
        day = dateNums[1];
        if (month > 12 && day <= 12)
            std::swap(month, day);
    } else if (!dateNums.empty()) {
        return false;
    }
    double result = 0;
    if (haveDate) {
        // The month is tested before daysInMonth() runs, which relies on it being in range.
        if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
            return false;
        result = dateSerial(year, month, day);
    }
    if (!timeNums.empty()) {
        int h = timeNums[0];
        const int mi = timeNums.size() > 1 ? timeNums[1] : 0;
        const int s = timeNums.size() > 2 ? timeNums[2] : 0;
        if (ampm) {
            if (h < 1 || h > 12)
                return false;
            // 12 AM is hour 0 and 12 PM stays 12, while 3 PM becomes 15.
            if (ampm == 1 && h == 12)
                h = 0;
            else if (ampm == 2 && h != 12)
                h += 12;
        }
        if (h > 23 || mi > 59 || s > 59)
            return false;
        const double ts = timeSerial(h, mi, s);
        // Before day 0 the time moves the serial away from zero: "12/29/1899 6:00 AM" is -1 - 0.25
        // = -1.25, the form dateParts() and timeParts() read back.
        result = result < 0 ? result - ts : result + ts;
    }
    serial = result;
    return true;
}

} // namespace lmf::automation::text
