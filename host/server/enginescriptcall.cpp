/*
 * Answers a script request by running an archive entry in a script engine and calling one function
 * in it. A call finds the entry, takes the thread's ready engine or makes one, gets the decoded
 * text from a cache, runs it under a deadline and turns the result into text. The engine is then
 * parked in thread-local storage, where the next prepare() closes it. Threads share the text cache
 * under m_mutex, while engines stay with their thread and are matched to their EngineScripts
 * object by m_token.
 */
#include "enginescriptcall.h"

#include "contentarchive.h"
#include "resulttext.h"
#include "scriptdeadline.h"
#include "serverlimits.h"

namespace lmf::server {

// One time limit for both channels: a script request may take as long as
// the server gives any request to arrive.
static_assert(host::kDefaultScriptTimeLimit == ServerLimits::kRequestTimeout);

namespace {

const QString kJScript = QStringLiteral("JScript");

// What one thread keeps between calls of one EngineScripts object: an
// engine made ready for its next JScript call, and the engine of its last
// call, closed after the answer went out rather than before.
struct ThreadEngines
{
    // Set by prepare() only: on a thread that never ran it, call() makes a new engine each time
    // and closes it before returning.
    std::weak_ptr<const int> owner;
    std::unique_ptr<script::ScriptEngine> ready;
    std::unique_ptr<script::ScriptEngine> used;

    void clear()
    {
        if (used)
            used->close();
        used.reset();
        ready.reset();
        owner.reset();
    }
    bool ownedBy(const std::shared_ptr<const int> &token) const
    {
        // When neither orders before the other, both share one control block. Unlike a comparison
        // of object addresses, this cannot take a new object at a reused address for the old one.
        return !owner.owner_before(token) && !token.owner_before(owner) && !owner.expired();
    }
};

thread_local ThreadEngines t_engines;

} // namespace

EngineScripts::EngineScripts(const archive::ContentArchive &archive,
                             std::function<automation::DispatchPtr()> makeExternal, std::size_t cacheBytes)
    : m_archive(archive), m_makeExternal(std::move(makeExternal)), m_cacheBytes(cacheBytes),
      m_scripts(std::make_shared<host::ScriptGroup>())
{
}

EngineScripts::~EngineScripts() = default;

std::unique_ptr<script::ScriptEngine> EngineScripts::newEngine(const QString &language) const
{
    auto engine = script::createEngine(language);
    if (engine && m_makeExternal) {
        if (automation::DispatchPtr external = m_makeExternal())
            engine->addNamedItem(QStringLiteral("external"), std::move(external));
    }
    return engine;
}

void EngineScripts::prepare() const
{
    ThreadEngines &t = t_engines;
    // A thread has one slot, so engines made for another EngineScripts object, with its own
    // "external", are dropped first.
    if (!t.ownedBy(m_token))
        t.clear();
    if (t.used) {
        t.used->close();
        t.used.reset();
    }
    // If no engine can be made, ready stays null and the next prepare() tries again; the owner is
    // set all the same, so call() can still park its engine here.
    if (!t.ready) {
        t.ready = newEngine(kJScript);
        t.owner = m_token;
    }
}

void EngineScripts::releaseThread() const
{
    if (t_engines.ownedBy(m_token))
        t_engines.clear();
}

EngineScripts::SourcePtr EngineScripts::source(std::uint32_t index, script::ScriptEngine &engine) const
{
    {
        // Held for the lookup only; decoding and compiling below run unlocked, so a slow entry
        // does not hold up other threads.
        std::lock_guard lock(m_mutex);
        if (auto it = m_index.find(index); it != m_index.end()) {
            // Moving the node to the front leaves its iterator valid, so m_index needs no update.
            m_recent.splice(m_recent.begin(), m_recent, it->second);
            return it->second->second;
        }
    }
    // Two threads missing at once both decode; the second one's copy stays.
    const auto text = m_archive.read(index);
    // Nothing is cached on a failed read, so the next call reads the entry again.
    if (!text)
        return nullptr;
    auto made = std::make_shared<Source>();
    made->text = QString::fromUtf8(text->c_str(), qsizetype(text->size()));
    if (made->text.startsWith(QChar(0xFEFF)))
        made->text.remove(0, 1);   // a byte order mark is no part of the script
    // Compiled by the caller's engine but kept with the text, so later calls run it in other
    // engines, also on other threads.
    made->compiled = engine.compile(made->text);
    // Only the text is counted, at two bytes per QChar: 1000 characters count as 2000, whatever
    // the parsed form takes.
    made->bytes = std::size_t(made->text.size()) * sizeof(QChar);
    SourcePtr result = made;
    // An entry larger than the whole cache serves this call only; keeping it would push out
    // everything, itself included.
    if (made->bytes > m_cacheBytes)
        return result;
    std::lock_guard lock(m_mutex);
    if (auto it = m_index.find(index); it != m_index.end()) {
        // The replaced copy's bytes come off before the new ones are added, or the total would
        // drift upwards. Calls still using the old copy hold their own share of it.
        m_bytes -= it->second->second->bytes;
        m_recent.erase(it->second);
        m_index.erase(it);
    }
    m_recent.emplace_front(index, result);
    m_index[index] = m_recent.begin();
    m_bytes += result->bytes;
    // Drops from the least recently used end. The new entry is at the front and fits alone, so the
    // loop stops before reaching it.
    while (m_bytes > m_cacheBytes) {
        m_bytes -= m_recent.back().second->bytes;
        m_index.erase(m_recent.back().first);
        m_recent.pop_back();
    }
    return result;
}

void EngineScripts::stopAll() const
{
    m_scripts->stop();
}

std::size_t EngineScripts::cachedEntries() const
{
    std::lock_guard lock(m_mutex);
    return m_index.size();
}

// Gives nothing when the entry is missing or unreadable, when no engine can be made, and when the
// script, the function or the conversion to text fails.
std::optional<std::string> EngineScripts::call(const std::string &entry, const std::string &function,
                                               const std::string &argument) const
{
    const int index = m_archive.find(entry);
    if (index < 0)
        return std::nullopt;
    const QString name = QString::fromUtf8(entry.data(), qsizetype(entry.size()));
    const QString language = script::languageForScriptName(name);
    ThreadEngines &t = t_engines;
    std::unique_ptr<script::ScriptEngine> engine;
    // Only JScript engines are made ahead. Taking one empties the slot until prepare() runs again.
    if (language == kJScript && t.ready && t.ownedBy(m_token))
        engine = std::move(t.ready);
    else
        engine = newEngine(language);
    if (!engine)
        return std::nullopt;
    const SourcePtr code = source(std::uint32_t(index), *engine);
    if (!code)
        return std::nullopt;
    std::optional<std::string> answer;
    {
        // One deadline covers both running the text and calling the function. The block ends it
        // before the engine is parked or closed below.
        host::ScriptDeadline deadline(*engine, m_scripts);
        const auto ran = code->compiled ? engine->runCompiled(code->compiled, name) : engine->run(code->text, name);
        if (ran) {
            const automation::Variant arg(QString::fromUtf8(argument.data(), qsizetype(argument.size())));
            const auto result = engine->call(QString::fromUtf8(function.data(), qsizetype(function.size())),
                                             std::span(&arg, 1));
            if (result) {
                if (const auto value = scriptrunner::resultText(result.value(), language))
                    answer = value.value().toStdString();
            }
        }
    }
    // The slot holds one used engine: a second call with no prepare() in between closes its own
    // engine before it returns.
    if (t.ownedBy(m_token) && !t.used) {
        // Closed when the thread is idle again: the answer goes out first.
        t.used = std::move(engine);
    } else {
        engine->close();
    }
    return answer;
}

ScriptCall engineScriptCall(std::shared_ptr<const EngineScripts> scripts)
{
    // The callable holds a share of the object, which therefore lives as long as any copy of the
    // callable.
    return [scripts = std::move(scripts)](const std::string &entry, const std::string &function,
                                          const std::string &argument) {
        return scripts->call(entry, function, argument);
    };
}

ScriptCall engineScriptCall(const archive::ContentArchive &archive,
                            std::function<automation::DispatchPtr()> makeExternal)
{
    return engineScriptCall(std::make_shared<const EngineScripts>(archive, std::move(makeExternal)));
}

} // namespace lmf::server
