// The variant itself: life cycle of values, objects and arrays, memory budget.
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
// Depth and queues belong to the thread, so engines running on different threads release their
// values without a lock.
thread_local int t_releaseDepth = 0;
thread_local std::vector<Object *> t_pendingObjects;
thread_local std::vector<ArrayData *> t_pendingArrays;

void drainPending();

struct ReleaseScope
{
    ReleaseScope() { ++t_releaseDepth; }
    ~ReleaseScope()
    {
        // Drains while the depth is still 1. Releases made during the drain then start at 2 and do
        // not begin a drain of their own; what they queue is picked up by the loop already
        // running.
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
    // Errors from terminate code end here. Releases come from clearSlow(), which is noexcept, so
    // an exception that got out would end the process.
    try {
        finalize();
    } catch (...) {
    }
    // Gives up the reference taken above. If terminate code stored the object somewhere, the count
    // stays above 0 and the object lives on; its next last release comes through destroy() again.
    if (--m_refs <= 0)
        delete this;
}

void Object::release()
{
    if (--m_refs > 0)
        return;
    // In a chain of 1000 objects the first 64 are destroyed inside one another. The 65th finds the
    // depth at 64 and is queued with its count at 0, and the native stack unwinds before it is
    // destroyed.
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
            // Taken off the queue first, because destroying it may queue more objects and move the
            // vector's storage.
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
    // No QString lives in this storage yet, so it is constructed in place. The type is set
    // afterwards, when there is a string to destroy.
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
    // The range is tested before the cast, since casting a double that does not fit is undefined.
    // So 3.0 becomes an Integer, 40000.0 a Long, and 2.5 or 3e9 stays a Double; NaN fails the
    // comparison and stays a Double too.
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
    // Arrays are shared until written. With two holders the writer gets a clone with a count of 1
    // and the other keeps the old data, its count going from 2 to 1. clone() can throw when memory
    // runs out, and it runs first so that this value is then unchanged.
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
        // Marked Empty before the release, because terminate code may reach this same variable and
        // must not find the dying object in it.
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
    // Overwrites the storage without freeing anything, so the caller must have cleared this value
    // first.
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
        // Also moves object and array pointers. The reference passes over with the bytes, so no
        // count changes, and marking the source Empty below keeps it from releasing what it gave
        // away.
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
    // Adds first and checks afterwards, so two threads cannot both claim the same remaining room.
    // With a budget of 80 and 64 used, a charge of 32 reaches 96, is taken back to 64 and throws.
    const std::size_t before = used.fetch_add(bytes, std::memory_order_relaxed);
    if (before + bytes > budget) {
        used.fetch_sub(bytes, std::memory_order_relaxed);
        throwError(ErrOutOfMemory);
    }
}

MemoryAccountScope::MemoryAccountScope(const std::shared_ptr<MemoryAccount> &account) : m_saved(t_account)
{
    // Keeps the address of the caller's pointer, not a copy, so that pointer must outlive the
    // scope. The previous one is restored at the end, which lets scopes nest.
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
    // Set only after the charge went through, so an array that was refused refunds nothing when
    // deleted. Sharing ownership keeps the account alive for arrays that outlast its other owners.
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
        // Checked after each factor, so the product cannot overflow 64 bits before it is refused.
        // A count of 0 is allowed and gives an array without elements.
        total *= c;
        if (total > kMaxArrayElements)
            throwError(ErrOutOfMemory);
    }
    auto *a = new ArrayData;
    a->counts = counts;
    try {
        a->items.resize(size_t(total));
        // Comes after the resize because the charge is worked out from the number of items. If
        // either step throws, the half-built array is deleted and the error passed on.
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
        // The first index varies fastest. With counts 3 and 4, index (2, 1) is 2 + 1 * 3 = 5.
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

} // namespace lmf::vbscript
