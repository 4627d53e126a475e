/*
 * Publishes the dictionary and the file-system object in the process-wide class registry, each as
 * a static description paired with a factory that builds a new object on every call.
 */
#include "scriptingruntime.h"

#include "dictionary.h"
#include "filesystemobject.h"

#include <mutex>

namespace lmf::scriptingruntime {

namespace av = lmf::automation;

const av::ClassInfo kDictionaryClass{QStringLiteral("Scripting.Dictionary"),
                                     QStringLiteral("{EE09B103-97E0-11CF-978F-00A02463E06F}"),
                                     QStringLiteral("Scripting.Dictionary")};
const av::ClassInfo kFileSystemObjectClass{QStringLiteral("Scripting.FileSystemObject"),
                                           QStringLiteral("{0D43FE01-F093-11CF-8940-00A0C9054228}"),
                                           QStringLiteral("FileSystem Object")};

void registerClasses()
{
    static std::once_flag once;
    // A thread that arrives during the first call waits for it to finish, so whoever returns from
    // here finds both factories in place, and repeated calls from separate tests or hosts are
    // harmless.
    std::call_once(once, [] {
        auto &registry = av::ClassRegistry::instance();
        registry.registerFactory(kDictionaryClass, []() -> av::Result<av::DispatchPtr> {
            return av::DispatchPtr(std::make_shared<Dictionary>());
        });
        registry.registerFactory(kFileSystemObjectClass, []() -> av::Result<av::DispatchPtr> {
            return av::DispatchPtr(std::make_shared<FileSystemObject>());
        });
    });
}

} // namespace lmf::scriptingruntime
