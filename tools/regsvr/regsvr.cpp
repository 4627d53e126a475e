#include "regsvr.h"

#include "classregistry.h"
#include "folderlock.h"
#include "registryfile.h"
#include "settingsregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include <sys/stat.h>

namespace lmf::regsvr {

namespace av = lmf::automation;

namespace {

std::string text(const QString &s)
{
    return s.toStdString();
}

void usage(std::ostream &stream)
{
    stream << "usage: corvalin_regsvr [-u] LIBRARY\n"
              "       corvalin_regsvr --help | --version\n"
              "Calls the library's DllRegisterServer (or with -u DllUnregisterServer), which\n"
              "writes (or removes) its classes in the registry file "
           << text(av::SettingsRegistry::filePath()) << ".\n"
              "Exit status: 0 done; 1 the library or its function failed; 2 bad command line.\n";
}

// What a failure code of a registration function means, for the message.
QString codeMeaning(uint32_t code)
{
    switch (code) {
    case 0x80004005u:
        return QStringLiteral("an unspecified failure: the library could not do its registration");
    case 0x8007000Eu:
        return QStringLiteral("out of memory");
    case 0x80070005u:
        return QStringLiteral("access denied");
    case 0x80040154u:
        return QStringLiteral("a class is not registered");
    default:
        return QStringLiteral("a failure code of the library");
    }
}

// Sets an environment variable for the time of a scope, then puts it back.
class EnvironmentOverride
{
public:
    EnvironmentOverride(const char *name, const QString &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(m_name, QFile::encodeName(value));
    }
    ~EnvironmentOverride()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentOverride(const EnvironmentOverride &) = delete;
    EnvironmentOverride &operator=(const EnvironmentOverride &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

int run(const QStringList &args, std::ostream &out, std::ostream &err)
{
    bool unregister = false;
    QString library;
    for (const QString &a : args) {
        if (a == QLatin1String("-u") || a == QLatin1String("/u"))
            unregister = true;
        else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            usage(out);
            return 0;
        } else if (a == QLatin1String("--version")) {
            out << "corvalin_regsvr " << LMF_VERSION << "\n";
            return 0;
        }
        else if (library.isEmpty() && !a.startsWith(u'-'))
            library = a;
        else {
            err << "corvalin_regsvr: unexpected argument '" << text(a) << "'\n";
            library.clear();
            break;
        }
    }
    if (library.isEmpty()) {
        usage(err);
        return 2;
    }
    const char *entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    // A library named without a folder is looked for in the current folder
    // first, so the path written into the registry is the file meant.
    const QFileInfo info(library);
    const QString path = info.exists() ? info.absoluteFilePath() : library;
    // Loading a FIFO or a device would wait for a writer forever.
    struct stat libraryInfo {};
    if (::stat(QFile::encodeName(path).constData(), &libraryInfo) == 0 && !S_ISREG(libraryInfo.st_mode)) {
        err << "corvalin_regsvr: " << text(path) << " is not a library file ("
            << (S_ISDIR(libraryInfo.st_mode) ? "it is a folder" : "a device, FIFO or socket") << "); it is not loaded\n";
        return 1;
    }

    // The library registers into a private copy of the registry file; only
    // what it changed is carried into the real file, whole or not at all.
    const QString registryPath = av::SettingsRegistry::filePath();
    // Two registrations at once would each carry their changes into the file
    // as they read it, and the later one would drop the earlier's: one at a
    // time, from reading the file to replacing it.
    // A registry that is no regular file is refused below without waiting.
    struct stat registryInfo {};
    const bool lockable = ::lstat(QFile::encodeName(registryPath).constData(), &registryInfo) != 0
                          || S_ISREG(registryInfo.st_mode);
    std::optional<lmf::base::FolderLock> lock;
    std::string lockError;
    if (lockable) {
        QDir().mkpath(QFileInfo(registryPath).absolutePath());
        lock = lmf::base::FolderLock::acquire(QFile::encodeName(QFileInfo(registryPath).absolutePath()).toStdString(), lockError, [&] {
            err << "corvalin_regsvr: waiting for another registration to finish with " << text(registryPath) << "\n";
            err.flush();
        });
    }
    if (lockable && !lock) {
        err << "corvalin_regsvr: the registry file " << text(registryPath)
            << " cannot be used: " << text(QString::fromLocal8Bit(lockError)) << ". It was left untouched and "
            << entry << " was not called.\n";
        return 1;
    }
    RegistryFile registry(registryPath);
    if (const QString problem = registry.load(); !problem.isEmpty()) {
        err << "corvalin_regsvr: the registry file " << text(registryPath) << " cannot be used: " << text(problem)
            << ". It was left untouched and " << entry << " was not called.\n";
        return 1;
    }
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("registry.ini"));
    {
        QFile file(copy);
        if (!scratch.isValid() || !file.open(QIODevice::WriteOnly)
            || file.write(registry.original()) != registry.original().size() || !file.flush()) {
            err << "corvalin_regsvr: cannot make a temporary copy of the registry file: "
                << text(scratch.isValid() ? file.errorString() : scratch.errorString()) << "\n";
            return 1;
        }
    }
    const auto r = [&] {
        const EnvironmentOverride privateRegistry("LMF_REGISTRY_FILE", copy);
        return unregister ? av::ClassRegistry::unregisterServer(path) : av::ClassRegistry::registerServer(path);
    }();
    if (!r) {
        err << "corvalin_regsvr: " << entry << " in " << text(path) << " could not be called: "
            << text(r.error().description);
        if (!r.error().source.isEmpty())
            err << " (" << text(r.error().source) << ")";
        err << "\n";
        return 1;
    }
    if (r.value() != 0) {
        const auto code = uint32_t(r.value());
        err << "corvalin_regsvr: " << entry << " in " << text(path) << " failed with code 0x"
            << text(QString::number(code, 16).rightJustified(8, u'0')) << " (" << text(codeMeaning(code))
            << "). The registry file " << text(registryPath) << " was left as it was.\n";
        return 1;
    }
    if (const QString problem = registry.applyChangesFrom(copy); !problem.isEmpty()) {
        err << "corvalin_regsvr: " << entry << " in " << text(path) << " ran, but the registry file "
            << text(registryPath) << " could not be written: " << text(problem) << ". It was left as it was.\n";
        return 1;
    }
    out << entry << " in " << text(path) << " succeeded.\n";
    return 0;
}

} // namespace lmf::regsvr
