#pragma once

#include "contentresponder.h"

#include "dispatch.h"
#include "scriptengine.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace lmf::host {
class ScriptGroup;
}

namespace lmf::server {

// The script calls of one archive. Every call starts a fresh engine (VBScript
// for names ending in ".vbs", JScript otherwise), gives it the named item
// "external" made by `makeExternal` (none when that gives nothing), runs the
// entry's text and calls the function with the argument, asking for text.
// Nothing carries from one call to the next, but the cost of starting does
// not have to: an entry's text is decoded once and, where the language keeps
// parsed text (VBScript), parsed once; and an idle worker thread may make its
// next engine ready ahead of the call (prepare()). Each call is held to the
// host's script time limit (scriptTimeLimit()): past it the engine is
// interrupted and the call fails.
//
// Calls may come from any number of threads at once. The archive must
// outlive the object (it never changes while the program runs); the
// QCoreApplication object must exist.
class EngineScripts
{
public:
    // Bytes of entry text (UTF-16) kept decoded and parsed; a parsed script
    // takes several times its text.
    static constexpr std::size_t kDefaultCacheBytes = std::size_t(8) << 20;

    EngineScripts(const archive::ContentArchive &archive, std::function<automation::DispatchPtr()> makeExternal,
                  std::size_t cacheBytes = kDefaultCacheBytes);
    ~EngineScripts();
    EngineScripts(const EngineScripts &) = delete;
    EngineScripts &operator=(const EngineScripts &) = delete;

    std::optional<std::string> call(const std::string &entry, const std::string &function,
                                    const std::string &argument) const;

    // Makes a JScript engine (with its "external") ready for the calling
    // thread's next JScript call, and lets go of the engine of its last call.
    // Script workers call it when idle; a thread that ends after the
    // QCoreApplication object calls releaseThread() first.
    void prepare() const;
    // Drops what prepare() and call() keep for the calling thread.
    void releaseThread() const;

    // Interrupts every call running now and fails every later one: for the
    // end of the program, so no script keeps a worker from ending.
    void stopAll() const;

    // Entries held decoded (tests look at it).
    std::size_t cachedEntries() const;

private:
    struct Source
    {
        QString text;
        script::CompiledScriptPtr compiled;   // null: run from the text
        std::size_t bytes = 0;
    };
    using SourcePtr = std::shared_ptr<const Source>;

    SourcePtr source(std::uint32_t index, script::ScriptEngine &engine) const;
    std::unique_ptr<script::ScriptEngine> newEngine(const QString &language) const;

    const archive::ContentArchive &m_archive;
    std::function<automation::DispatchPtr()> m_makeExternal;
    const std::size_t m_cacheBytes;
    std::shared_ptr<const int> m_token = std::make_shared<const int>(0);   // tells threads' engines apart

    mutable std::mutex m_mutex;   // guards the cache below
    mutable std::list<std::pair<std::uint32_t, SourcePtr>> m_recent;   // most recently used first
    mutable std::unordered_map<std::uint32_t, decltype(m_recent)::iterator> m_index;
    mutable std::size_t m_bytes = 0;
    const std::shared_ptr<host::ScriptGroup> m_scripts;   // the calls running now
};

// A ScriptCall through one EngineScripts object.
ScriptCall engineScriptCall(std::shared_ptr<const EngineScripts> scripts);
// A ScriptCall through an EngineScripts object of its own.
ScriptCall engineScriptCall(const archive::ContentArchive &archive,
                            std::function<automation::DispatchPtr()> makeExternal);

} // namespace lmf::server
