#include "value.h"

#include "errors.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace lmf::vbscript {

namespace {

// Releasing the head of a long chain (a linked list of objects, arrays
// nested in arrays) would free the chain recursively and overflow the native
// stack. Past a small depth, frees are queued and done by the outermost one.
constexpr int kMaxReleaseDepth = 64;
thread_local int t_releaseDepth = 0;
thread_local std::vector<Object *> t_pendingObjects;
thread_local std::vector<ArrayData *> t_pendingArrays;

void drainPending();

struct ReleaseScope
{
    ReleaseScope() { ++t_releaseDepth; }
    ~ReleaseScope()
    {
        if (t_releaseDepth == 1)
            drainPending();
        --t_releaseDepth;
    }
};

} // namespace

void Object::destroy()
{
    // Keep the object alive while its terminate code runs; the code may
    // hand out new references, in which case deletion waits for them.
    m_refs = 1;
    try {
        finalize();
    } catch (...) {
    }
    if (--m_refs <= 0)
        delete this;
}

void Object::release()
{
    if (--m_refs > 0)
        return;
    if (t_releaseDepth >= kMaxReleaseDepth) {
        t_pendingObjects.push_back(this);
        return;
    }
    ReleaseScope scope;
    destroy();
}

static void releaseArray(ArrayData *a)
{
    if (--a->refs > 0)
        return;
    if (t_releaseDepth >= kMaxReleaseDepth) {
        t_pendingArrays.push_back(a);
        return;
    }
    ReleaseScope scope;
    delete a;
}

namespace {

void drainPending()
{
    while (!t_pendingObjects.empty() || !t_pendingArrays.empty()) {
        if (!t_pendingObjects.empty()) {
            Object *o = t_pendingObjects.back();
            t_pendingObjects.pop_back();
            o->destroy();
        } else {
            ArrayData *a = t_pendingArrays.back();
            t_pendingArrays.pop_back();
            delete a;
        }
    }
}

} // namespace

bool Object::enumerate(std::vector<Value> &)
{
    return false;
}

Value Value::string(QString s)
{
    Value v;
    new (&v.m_s) QString(std::move(s));
    v.m_type = VarType::String;
    return v;
}

Value Value::object(Object *o)
{
    Value v;
    v.m_type = VarType::Object;
    v.m_o = o;
    if (o)
        o->addRef();
    return v;
}

Value Value::array(ArrayData *a)
{
    Value v;
    v.m_type = VarType::Array;
    v.m_a = a;
    ++a->refs;
    return v;
}

Value Value::number(double n)
{
    if (n == std::floor(n) && n >= -2147483648.0 && n <= 2147483647.0)
        return wholeNumber(int64_t(n));
    return dbl(n);
}

Value Value::wholeNumber(int64_t n)
{
    if (n >= -32768 && n <= 32767)
        return integer(int16_t(n));
    if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
        return longValue(int32_t(n));
    return dbl(double(n));
}

bool Value::isNumeric() const noexcept
{
    switch (m_type) {
    case VarType::Integer: case VarType::Long: case VarType::Single: case VarType::Double:
    case VarType::Byte: case VarType::Boolean: case VarType::Date: case VarType::Currency:
        return true;
    default:
        return false;
    }
}

ArrayData *Value::arrForWrite()
{
    if (m_a->refs > 1) {
        ArrayData *copy = m_a->clone();
        --m_a->refs;   // still shared, so this never frees
        m_a = copy;
        ++m_a->refs;
    }
    return m_a;
}

void Value::clearSlow() noexcept
{
    switch (m_type) {
    case VarType::String:
        m_s.~QString();
        m_type = VarType::Empty;
        break;
    case VarType::Object: {
        Object *o = m_o;
        m_type = VarType::Empty;
        if (o)
            o->release();
        break;
    }
    case VarType::Array: {
        ArrayData *a = m_a;
        m_type = VarType::Empty;
        releaseArray(a);
        break;
    }
    default:
        break;
    }
}

void Value::copyFrom(const Value &o)
{
    m_type = o.m_type;
    switch (m_type) {
    case VarType::String:
        new (&m_s) QString(o.m_s);
        break;
    case VarType::Object:
        m_o = o.m_o;
        if (m_o)
            m_o->addRef();
        break;
    case VarType::Array:
        m_a = o.m_a;
        ++m_a->refs;
        break;
    default:
        std::memcpy(static_cast<void *>(&m_d), &o.m_d, sizeof(double));
        break;
    }
}

void Value::moveFrom(Value &&o) noexcept
{
    m_type = o.m_type;
    if (m_type == VarType::String) {
        new (&m_s) QString(std::move(o.m_s));
        o.m_s.~QString();
    } else {
        std::memcpy(static_cast<void *>(&m_d), &o.m_d, sizeof(double));
    }
    o.m_type = VarType::Empty;
}

// ---- memory budget ----

namespace {
thread_local const std::shared_ptr<MemoryAccount> *t_account = nullptr;
}

void MemoryAccount::charge(std::size_t bytes)
{
    const std::size_t before = used.fetch_add(bytes, std::memory_order_relaxed);
    if (before + bytes > budget) {
        used.fetch_sub(bytes, std::memory_order_relaxed);
        throwError(ErrOutOfMemory);
    }
}

MemoryAccountScope::MemoryAccountScope(const std::shared_ptr<MemoryAccount> &account) : m_saved(t_account)
{
    t_account = &account;
}

MemoryAccountScope::~MemoryAccountScope()
{
    t_account = m_saved;
}

const std::shared_ptr<MemoryAccount> *MemoryAccountScope::current()
{
    return t_account;
}

// ---- arrays ----

ArrayData::~ArrayData()
{
    if (m_account)
        m_account->refund(m_charged);
}

void ArrayData::charge()
{
    const std::shared_ptr<MemoryAccount> *account = MemoryAccountScope::current();
    if (!account || !*account)
        return;
    const std::size_t bytes = sizeof(ArrayData) + items.size() * sizeof(Value);
    (*account)->charge(bytes);
    m_account = *account;
    m_charged = bytes;
}

ArrayData *ArrayData::create(const std::vector<int32_t> &counts)
{
    if (counts.empty() || int(counts.size()) > kMaxArrayDimensions)
        throwError(ErrSubscript);
    int64_t total = 1;
    for (int32_t c : counts) {
        if (c < 0)
            throwError(ErrSubscript);
        total *= c;
        if (total > kMaxArrayElements)
            throwError(ErrOutOfMemory);
    }
    auto *a = new ArrayData;
    a->counts = counts;
    try {
        a->items.resize(size_t(total));
        a->charge();
    } catch (...) {
        delete a;
        throw;
    }
    return a;
}

ArrayData *ArrayData::fromValues(std::vector<Value> values)
{
    if (qsizetype(values.size()) > kMaxArrayElements)
        throwError(ErrOutOfMemory);
    auto *a = new ArrayData;
    a->counts = {int32_t(values.size())};
    a->items = std::move(values);
    try {
        a->charge();
    } catch (...) {
        delete a;
        throw;
    }
    return a;
}

ArrayData *ArrayData::clone() const
{
    auto *a = new ArrayData;
    a->counts = counts;
    a->fixed = fixed;
    try {
        a->items = items;
        a->charge();
    } catch (...) {
        delete a;
        throw;
    }
    return a;
}

Value &ArrayData::at(std::span<const int32_t> index)
{
    if (index.size() != counts.size())
        throwError(ErrSubscript);
    size_t pos = 0;
    size_t stride = 1;
    for (size_t d = 0; d < counts.size(); ++d) {
        if (index[d] < 0 || index[d] >= counts[d])
            throwError(ErrSubscript);
        pos += size_t(index[d]) * stride;
        stride *= size_t(counts[d]);
    }
    return items[pos];
}

Value &ArrayData::at1(int32_t i)
{
    if (counts.size() != 1 || i < 0 || i >= counts[0])
        throwError(ErrSubscript);
    return items[size_t(i)];
}

// ---- conversions ----

double roundHalfEven(double d)
{
    return std::nearbyint(d);   // the default rounding mode rounds halves to even
}

static bool parseRadix(const QString &t, int start, int radix, double &out)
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

bool parseNumber(const QString &text, double &out)
{
    const QString t = text.trimmed();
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
    int i = 0;
    const int n = int(t.size());
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))
        ++i;
    int digits = 0;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) { ++i; ++digits; }
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) { ++i; ++digits; }
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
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
    const QByteArray latin = t.toLatin1();
    out = std::strtod(latin.constData(), nullptr);
    return std::isfinite(out);
}

Value defaultValue(const Value &v)
{
    if (!v.isObject())
        return v;
    Object *o = v.obj();
    if (!o)
        throwError(ErrObjectNotSet);
    Value r = o->invoke(Object::kDefaultMember, Invoke::Get, {});
    if (r.isObject())
        throwError(ErrNoMember);
    return r;
}

double toDouble(const Value &v)
{
    switch (v.type()) {
    case VarType::Empty: return 0;
    case VarType::Null: throwError(ErrInvalidNull);
    case VarType::Boolean: return v.boolValue() ? -1 : 0;
    case VarType::Integer: return v.intValue();
    case VarType::Long: return v.longValue();
    case VarType::Byte: return v.byteValue();
    case VarType::Single: return v.singleValue();
    case VarType::Double:
    case VarType::Date:
    case VarType::Currency:
        return v.doubleValue();
    case VarType::String: {
        double d;
        if (parseNumber(v.str(), d))
            return d;
        throwError(ErrTypeMismatch);
    }
    case VarType::Object:
        return toDouble(defaultValue(v));
    default:
        throwError(ErrTypeMismatch);
    }
}

int32_t toLong(const Value &v)
{
    switch (v.type()) {
    case VarType::Integer: return v.intValue();
    case VarType::Long: return v.longValue();
    case VarType::Byte: return v.byteValue();
    case VarType::Boolean: return v.boolValue() ? -1 : 0;
    case VarType::Empty: return 0;
    default: break;
    }
    const double d = roundHalfEven(toDouble(v));
    if (!(d >= -2147483648.0 && d <= 2147483647.0))
        throwError(ErrOverflow);
    return int32_t(d);
}

int16_t toInt(const Value &v)
{
    const double d = roundHalfEven(toDouble(v));
    if (!(d >= -32768.0 && d <= 32767.0))
        throwError(ErrOverflow);
    return int16_t(d);
}

uint8_t toByte(const Value &v)
{
    const double d = roundHalfEven(toDouble(v));
    if (!(d >= 0 && d <= 255.0))
        throwError(ErrOverflow);
    return uint8_t(d);
}

bool toBool(const Value &v)
{
    switch (v.type()) {
    case VarType::Empty: return false;
    case VarType::Null: throwError(ErrInvalidNull);
    case VarType::Boolean: return v.boolValue();
    case VarType::String: {
        const QString t = v.str().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || t.compare(QLatin1String("#true#"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
            || t.compare(QLatin1String("#false#"), Qt::CaseInsensitive) == 0)
            return false;
        double d;
        if (parseNumber(t, d))
            return d != 0;
        throwError(ErrTypeMismatch);
    }
    default:
        return toDouble(v) != 0;
    }
}

QString formatDouble(double d, int significant)
{
    if (d == 0)
        return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", significant, d);
    return QString::fromLatin1(buf);
}

// Days from 1 March of year 0 style civil conversion (proleptic Gregorian).
static int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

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

static const int64_t kEpochDays = daysFromCivil(1899, 12, 30);

double dateSerial(int year, int month, int day)
{
    // Months and days beyond their range roll over, as DateSerial allows.
    int64_t y = year;
    int64_t m = month - 1;
    y += m >= 0 ? m / 12 : -((11 - m) / 12);
    m = ((m % 12) + 12) % 12;
    return double(daysFromCivil(y, unsigned(m + 1), 1) - kEpochDays + (day - 1));
}

void dateParts(double serial, int &year, int &month, int &day)
{
    const double whole = std::trunc(serial);
    civilFromDays(int64_t(whole) + kEpochDays, year, month, day);
}

void timeParts(double serial, int &hour, int &minute, int &second)
{
    double frac = std::fabs(serial - std::trunc(serial));
    int64_t secs = int64_t(std::llround(frac * 86400.0));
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
    if (hasDate || !hasTime)
        out = QStringLiteral("%1/%2/%3").arg(mo).arg(d).arg(y);
    if (hasTime) {
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        const int h12 = h % 12 == 0 ? 12 : h % 12;
        out += QStringLiteral("%1:%2:%3 %4")
                   .arg(h12)
                   .arg(mi, 2, 10, QLatin1Char('0'))
                   .arg(s, 2, 10, QLatin1Char('0'))
                   .arg(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    }
    return out;
}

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

static int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return days[m - 1];
}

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
                if (v > 100000)
                    return false;
                ++i;
            }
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
        if (dateNums[0] > 31 || dateDigits[0] > 2) {
            year = fixYear(dateNums[0], dateDigits[0]);
            month = dateNums[1];
            day = dateNums[2];
        } else {
            month = dateNums[0];
            day = dateNums[1];
            year = fixYear(dateNums[2], dateDigits[2]);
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
            if (ampm == 1 && h == 12)
                h = 0;
            else if (ampm == 2 && h != 12)
                h += 12;
        }
        if (h > 23 || mi > 59 || s > 59)
            return false;
        const double ts = timeSerial(h, mi, s);
        result = result < 0 ? result - ts : result + ts;
    }
    serial = result;
    return true;
}

double toDate(const Value &v)
{
    switch (v.type()) {
    case VarType::Date:
        return v.doubleValue();
    case VarType::String: {
        double d;
        if (parseDate(v.str(), d))
            return d;
        if (parseNumber(v.str(), d))
            return d;
        throwError(ErrTypeMismatch);
    }
    case VarType::Null:
        throwError(ErrInvalidNull);
    default:
        return toDouble(v);
    }
}

QString toStr(const Value &v)
{
    switch (v.type()) {
    case VarType::Empty: return QString();
    case VarType::Null: throwError(ErrInvalidNull);
    case VarType::Boolean: return v.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Integer: return QString::number(v.intValue());
    case VarType::Long: return QString::number(v.longValue());
    case VarType::Byte: return QString::number(v.byteValue());
    case VarType::Single: return formatDouble(v.singleValue(), 7);
    case VarType::Double:
    case VarType::Currency:
        return formatDouble(v.doubleValue());
    case VarType::Date: return formatDate(v.doubleValue());
    case VarType::String: return v.str();
    case VarType::Object: return toStr(defaultValue(v));
    default: throwError(ErrTypeMismatch);
    }
}

bool isNumericValue(const Value &v)
{
    switch (v.type()) {
    case VarType::Empty:
        return true;
    case VarType::String: {
        double d;
        return parseNumber(v.str(), d);
    }
    case VarType::Date:
        return false;
    default:
        return v.isNumeric();
    }
}

QString typeName(const Value &v)
{
    switch (v.type()) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Integer: return QStringLiteral("Integer");
    case VarType::Long: return QStringLiteral("Long");
    case VarType::Single: return QStringLiteral("Single");
    case VarType::Double: return QStringLiteral("Double");
    case VarType::Currency: return QStringLiteral("Currency");
    case VarType::Date: return QStringLiteral("Date");
    case VarType::String: return QStringLiteral("String");
    case VarType::Boolean: return QStringLiteral("Boolean");
    case VarType::Byte: return QStringLiteral("Byte");
    case VarType::Error: return QStringLiteral("Error");
    case VarType::Array: return QStringLiteral("Variant()");
    case VarType::Object: return v.obj() ? v.obj()->typeName() : QStringLiteral("Nothing");
    default: return QStringLiteral("Unknown");
    }
}

int varTypeNumber(const Value &v)
{
    if (v.isArray())
        return int(VarType::Array) + int(VarType::Variant);
    return int(v.type());
}

// ---- operators ----

namespace {

// Numeric ranks for choosing a result type.
enum Rank { RByte = 0, RInteger, RLong, RSingle, RDouble, RDate };

Rank rankOf(const Value &v)
{
    switch (v.type()) {
    case VarType::Byte: return RByte;
    case VarType::Empty: case VarType::Boolean: case VarType::Integer: return RInteger;
    case VarType::Long: return RLong;
    case VarType::Single: return RSingle;
    case VarType::Date: return RDate;
    default: return RDouble;
    }
}

Value prepare(const Value &v)
{
    if (v.isObject())
        return defaultValue(v);
    if (v.isArray())
        throwError(ErrTypeMismatch);
    return v;
}

Value integral(int64_t r, Rank rank)
{
    if (rank == RByte && r >= 0 && r <= 255)
        return Value::byteValue(uint8_t(r));
    if (rank <= RInteger && r >= -32768 && r <= 32767)
        return Value::integer(int16_t(r));
    if (r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())
        return Value::longValue(int32_t(r));
    return Value::dbl(double(r));
}

Value checkedDouble(double d, Rank rank)
{
    if (!std::isfinite(d))
        throwError(ErrOverflow);
    if (rank == RSingle) {
        if (std::fabs(d) > std::numeric_limits<float>::max())
            return Value::dbl(d);
        return Value::single(float(d));
    }
    return Value::dbl(d);
}

Value arithmetic(BinOp op, const Value &a0, const Value &b0)
{
    const Value a = prepare(a0);
    const Value b = prepare(b0);
    if (a.isNull() || b.isNull())
        return Value::null();
    if (op == BinOp::Add) {
        if (a.isString() && (b.isString() || b.isEmpty()))
            return concat(a, b);
        if (b.isString() && a.isEmpty())
            return concat(a, b);
    }
    Rank ra = rankOf(a), rb = rankOf(b);
    if (a.isString())
        ra = RDouble;
    if (b.isString())
        rb = RDouble;
    const double x = toDouble(a);
    const double y = toDouble(b);
    switch (op) {
    case BinOp::Add:
    case BinOp::Sub:
    case BinOp::Mul: {
        if (ra == RDate || rb == RDate) {
            double r = op == BinOp::Add ? x + y : op == BinOp::Sub ? x - y : x * y;
            if (op == BinOp::Sub && ra == RDate && rb == RDate)
                return Value::dbl(r);
            if (op == BinOp::Mul)
                return checkedDouble(r, RDouble);
            if (!std::isfinite(r))
                throwError(ErrOverflow);
            return Value::date(r);
        }
        const Rank rank = std::max(ra, rb);
        if (rank <= RLong) {
            const int64_t ix = int64_t(x), iy = int64_t(y);
            const int64_t r = op == BinOp::Add ? ix + iy : op == BinOp::Sub ? ix - iy : ix * iy;
            return integral(r, rank);
        }
        const double r = op == BinOp::Add ? x + y : op == BinOp::Sub ? x - y : x * y;
        return checkedDouble(r, rank);
    }
    case BinOp::Div: {
        if (y == 0)
            throwError(x == 0 ? ErrOverflow : ErrDivisionByZero);
        const Rank rank = std::max(ra, rb) == RSingle && ra <= RSingle && rb <= RSingle ? RSingle : RDouble;
        return checkedDouble(x / y, rank);
    }
    case BinOp::IntDiv:
    case BinOp::Mod: {
        const int64_t ix = toLong(a), iy = toLong(b);
        if (iy == 0)
            throwError(ErrDivisionByZero);
        const int64_t r = op == BinOp::IntDiv ? ix / iy : ix % iy;
        const Rank rank = (ra <= RInteger && rb <= RInteger) ? std::max(ra, rb) : RLong;
        return integral(r, rank);
    }
    case BinOp::Pow: {
        const double r = std::pow(x, y);
        if (std::isnan(r))
            throwError(ErrInvalidCall);
        return checkedDouble(r, RDouble);
    }
    default:
        throwError(ErrTypeMismatch);
    }
}

Value logical(BinOp op, const Value &a0, const Value &b0)
{
    const Value a = prepare(a0);
    const Value b = prepare(b0);
    const bool boolResult = (a.type() == VarType::Boolean || a.isNull()) && (b.type() == VarType::Boolean || b.isNull());
    auto make = [&](int64_t r, const Value &x, const Value &y) -> Value {
        if (boolResult)
            return Value::boolean(r != 0);
        // Empty counts as a Long here: "Empty And Empty" is a Long.
        const Rank rank = (x.isNull() || rankOf(x) <= RInteger) && (y.isNull() || rankOf(y) <= RInteger) && !x.isString()
                                  && !y.isString() && !x.isEmpty() && !y.isEmpty()
                              ? RInteger
                              : RLong;
        return integral(rank == RInteger ? int16_t(r) : int32_t(r), rank);
    };
    auto asLong = [](const Value &v) -> int32_t {
        if (v.isString()) {
            const QString t = v.str().trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return -1;
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return 0;
        }
        return toLong(v);
    };
    if (a.isNull() || b.isNull()) {
        if (a.isNull() && b.isNull())
            return Value::null();
        const bool aNull = a.isNull();
        const int32_t other = asLong(aNull ? b : a);
        switch (op) {
        case BinOp::And:
            return other == 0 ? make(0, a, b) : Value::null();
        case BinOp::Or:
            return other == -1 ? make(-1, a, b) : Value::null();
        case BinOp::Imp:
            if (aNull)
                return other == -1 ? make(-1, a, b) : Value::null();
            return other == 0 ? make(-1, a, b) : Value::null();
        default:
            return Value::null();
        }
    }
    const int32_t x = asLong(a), y = asLong(b);
    int32_t r = 0;
    switch (op) {
    case BinOp::And: r = x & y; break;
    case BinOp::Or: r = x | y; break;
    case BinOp::Xor: r = x ^ y; break;
    case BinOp::Eqv: r = ~(x ^ y); break;
    case BinOp::Imp: r = (~x) | y; break;
    default: break;
    }
    return make(r, a, b);
}

} // namespace

Value concat(const Value &a, const Value &b)
{
    if (a.isNull() && b.isNull())
        return Value::null();
    QString left = a.isNull() ? QString() : toStr(prepare(a));
    const QString right = b.isNull() ? QString() : toStr(prepare(b));
    if (left.size() + right.size() > kMaxStringLength)
        throwError(ErrOutOfStringSpace);
    left += right;
    return Value::string(std::move(left));
}

int compareValues(const Value &a0, const Value &b0, bool aLiteral, bool bLiteral)
{
    const Value a = prepare(a0);
    const Value b = prepare(b0);
    if (a.isNull() || b.isNull())
        return 2;
    auto cmp = [](double x, double y) { return x < y ? -1 : x > y ? 1 : 0; };
    if (a.isString() && b.isString()) {
        const int c = QString::compare(a.str(), b.str(), Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.isString() || b.isString()) {
        const bool aStr = a.isString();
        const Value &s = aStr ? a : b;
        const Value &o = aStr ? b : a;
        if (o.isEmpty()) {
            const int c = s.str().isEmpty() ? 0 : 1;
            return aStr ? c : -c;
        }
        // A string meets a number: a numeric constant in the source makes the
        // string count as a number; otherwise numbers sort before strings.
        double d;
        if ((aStr ? bLiteral : aLiteral) && parseNumber(s.str(), d))
            return aStr ? cmp(d, toDouble(o)) : cmp(toDouble(o), d);
        return aStr ? 1 : -1;
    }
    return cmp(toDouble(a), toDouble(b));
}

Value binaryOp(BinOp op, const Value &a, const Value &b)
{
    switch (op) {
    case BinOp::Add: case BinOp::Sub: case BinOp::Mul: case BinOp::Div:
    case BinOp::IntDiv: case BinOp::Mod: case BinOp::Pow:
        return arithmetic(op, a, b);
    case BinOp::Concat:
        return concat(a, b);
    case BinOp::Eq: case BinOp::Ne: case BinOp::Lt: case BinOp::Gt: case BinOp::Le: case BinOp::Ge: {
        const int c = compareValues(a, b);
        if (c == 2)
            return Value::null();
        bool r = false;
        switch (op) {
        case BinOp::Eq: r = c == 0; break;
        case BinOp::Ne: r = c != 0; break;
        case BinOp::Lt: r = c < 0; break;
        case BinOp::Gt: r = c > 0; break;
        case BinOp::Le: r = c <= 0; break;
        default: r = c >= 0; break;
        }
        return Value::boolean(r);
    }
    case BinOp::Is:
        if (!a.isObject() || !b.isObject())
            throwError(ErrObjectRequired);
        if (!a.obj() || !b.obj())
            return Value::boolean(a.obj() == b.obj());
        return Value::boolean(a.obj()->identity() == b.obj()->identity());
    default:
        return logical(op, a, b);
    }
}

Value negate(const Value &v0)
{
    const Value v = prepare(v0);
    switch (v.type()) {
    case VarType::Null: return Value::null();
    case VarType::Empty: return Value::integer(0);
    case VarType::Boolean: return Value::integer(v.boolValue() ? 1 : 0);
    case VarType::Byte: return Value::integer(-int16_t(v.byteValue()));
    case VarType::Integer: return integral(-int64_t(v.intValue()), RInteger);
    case VarType::Long: return integral(-int64_t(v.longValue()), RLong);
    case VarType::Single: return Value::single(-v.singleValue());
    case VarType::Date: return Value::date(-v.doubleValue());
    default: return Value::dbl(-toDouble(v));
    }
}

Value logicalNot(const Value &v0)
{
    const Value v = prepare(v0);
    switch (v.type()) {
    case VarType::Null: return Value::null();
    case VarType::Boolean: return Value::boolean(!v.boolValue());
    case VarType::Empty: return Value::longValue(-1);
    case VarType::Byte: return Value::byteValue(uint8_t(~v.byteValue()));
    case VarType::Integer: return Value::integer(int16_t(~v.intValue()));
    default: return Value::longValue(~toLong(v));
    }
}

} // namespace lmf::vbscript
