#include "programpaths.h"

#include "paths.h"
#include "settingsregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <map>

namespace lmf::hostsystem {

QStringList processArguments()
{
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray data = file.readAll();
        if (!data.isEmpty()) {
            if (data.endsWith('\0'))
                data.chop(1);
            QStringList arguments;
            for (const QByteArray &part : data.split('\0'))
                arguments.append(QString::fromLocal8Bit(part));
            return arguments;
        }
    }
    return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
}

namespace {

// One argument as the C runtime's splitting reads it back.
QString quoteArgument(const QString &argument)
{
    const bool needsQuotes = argument.isEmpty()
        || argument.contains(QLatin1Char(' ')) || argument.contains(QLatin1Char('\t'))
        || argument.contains(QLatin1Char('"'));
    if (!needsQuotes)
        return argument;
    QString out = QStringLiteral("\"");
    int backslashes = 0;
    for (QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            out.append(QString(backslashes * 2 + 1, QLatin1Char('\\')));
        } else {
            out.append(QString(backslashes, QLatin1Char('\\')));
        }
        backslashes = 0;
        out.append(c);
    }
    // Backslashes before the closing quote are doubled too.
    out.append(QString(backslashes * 2, QLatin1Char('\\')));
    out.append(QLatin1Char('"'));
    return out;
}

} // namespace

QString commandLineAfterProgram(const QStringList &arguments)
{
    QStringList parts;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        parts.append(quoteArgument(arguments.at(i)));
    return parts.join(QLatin1Char(' '));
}

QString argumentAt(const QStringList &arguments, int index)
{
    if (index < 0 || index >= arguments.size())
        return QString();
    return arguments.at(index);
}

QString executablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString currentDirectory()
{
    return QDir::currentPath();
}

QString tempDirectory()
{
    QString path = QDir::tempPath();
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    return path;
}

QString systemDirectory()
{
    return QStringLiteral("/usr/bin");
}

QString windowsDirectory()
{
    return QStringLiteral("/usr");
}

QString programDirectory()
{
    const auto value = automation::SettingsRegistry::value(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
        QStringLiteral("ProgramFilesDir"));
    if (value && !value->isEmpty() && fitsPathLimit(*value))
        return *value;
    const QString fromEnvironment = qEnvironmentVariable("ProgramFiles");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStringLiteral("/opt");
}

namespace {

enum class Folder {
    None, // known to the shell, but without a file-system path
    Desktop, Documents, Music, Videos, Pictures, Fonts, Templates, Applications,
    Autostart, Config, Data, Cache, Home, PublicShare, SharedApplications, SharedAutostart,
    SharedData, Windows, System, ProgramFiles,
};

QString writable(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location);
}

QString folderPath(Folder folder)
{
    switch (folder) {
    case Folder::None: return QStringLiteral("");
    case Folder::Desktop: return writable(QStandardPaths::DesktopLocation);
    case Folder::Documents: return writable(QStandardPaths::DocumentsLocation);
    case Folder::Music: return writable(QStandardPaths::MusicLocation);
    case Folder::Videos: return writable(QStandardPaths::MoviesLocation);
    case Folder::Pictures: return writable(QStandardPaths::PicturesLocation);
    case Folder::Fonts: return writable(QStandardPaths::FontsLocation);
    case Folder::Templates: return writable(QStandardPaths::TemplatesLocation);
    case Folder::Applications: return writable(QStandardPaths::ApplicationsLocation);
    case Folder::Autostart: return writable(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    case Folder::Config: return writable(QStandardPaths::GenericConfigLocation);
    case Folder::Data: return writable(QStandardPaths::GenericDataLocation);
    case Folder::Cache: return writable(QStandardPaths::GenericCacheLocation);
    case Folder::Home: return QDir::homePath();
    case Folder::PublicShare: return writable(QStandardPaths::PublicShareLocation);
    case Folder::SharedApplications: return QStringLiteral("/usr/share/applications");
    case Folder::SharedAutostart: return QStringLiteral("/etc/xdg/autostart");
    case Folder::SharedData: return QStringLiteral("/usr/share");
    case Folder::Windows: return windowsDirectory();
    case Folder::System: return systemDirectory();
    case Folder::ProgramFiles: return programDirectory();
    }
    return QString();
}

// Shell folder ids and their places on this desktop.
const std::map<int, Folder> &specialFolders()
{
    static const std::map<int, Folder> table{
        {0x00, Folder::Desktop},            // desktop
        {0x01, Folder::None},               // internet
        {0x02, Folder::Applications},       // start menu programs
        {0x03, Folder::None},               // control panel
        {0x04, Folder::None},               // printers
        {0x05, Folder::Documents},          // my documents
        {0x06, Folder::None},               // favourites
        {0x07, Folder::Autostart},          // startup
        {0x08, Folder::None},               // recent documents
        {0x09, Folder::None},               // send to
        {0x0a, Folder::None},               // recycle bin
        {0x0b, Folder::Applications},       // start menu
        {0x0c, Folder::Documents},          // my documents (virtual)
        {0x0d, Folder::Music},              // my music
        {0x0e, Folder::Videos},             // my videos
        {0x10, Folder::Desktop},            // desktop folder
        {0x11, Folder::None},               // my computer
        {0x12, Folder::None},               // network
        {0x13, Folder::None},               // network shortcuts
        {0x14, Folder::Fonts},              // fonts
        {0x15, Folder::Templates},          // templates
        {0x16, Folder::SharedApplications}, // all users' start menu
        {0x17, Folder::SharedApplications}, // all users' programs
        {0x18, Folder::SharedAutostart},    // all users' startup
        {0x19, Folder::None},               // all users' desktop
        {0x1a, Folder::Config},             // application data
        {0x1b, Folder::None},               // printer shortcuts
        {0x1c, Folder::Data},               // local application data
        {0x1d, Folder::None},               // non-localised startup
        {0x1e, Folder::None},               // all users' non-localised startup
        {0x1f, Folder::None},               // all users' favourites
        {0x20, Folder::Cache},              // temporary internet files
        {0x21, Folder::None},               // cookies
        {0x22, Folder::None},               // history
        {0x23, Folder::SharedData},         // all users' application data
        {0x24, Folder::Windows},            // windows folder
        {0x25, Folder::System},             // system folder
        {0x26, Folder::ProgramFiles},       // program files
        {0x27, Folder::Pictures},           // my pictures
        {0x28, Folder::Home},               // user profile
        {0x29, Folder::System},             // 32-bit system folder
        {0x2a, Folder::ProgramFiles},       // 32-bit program files
        {0x2b, Folder::None},               // common files
        {0x2c, Folder::None},               // 32-bit common files
        {0x2d, Folder::None},               // all users' templates
        {0x2e, Folder::PublicShare},        // all users' documents
        {0x2f, Folder::None},               // all users' administrative tools
        {0x30, Folder::None},               // administrative tools
        {0x31, Folder::None},               // network connections
        {0x35, Folder::None},               // all users' music
        {0x36, Folder::None},               // all users' pictures
        {0x37, Folder::None},               // all users' videos
        {0x38, Folder::None},               // resources
        {0x39, Folder::None},               // localised resources
        {0x3a, Folder::None},               // manufacturer links
        {0x3b, Folder::None},               // CD burning area
        {0x3d, Folder::None},               // computers near me
    };
    return table;
}

} // namespace

QString specialFolderPath(int csidl)
{
    const auto &table = specialFolders();
    const auto it = table.find(csidl);
    if (it == table.end())
        return QString();
    const QString path = folderPath(it->second);
    if (path.isEmpty())
        return QStringLiteral("");
    const QString normalized = normalizePath(path);
    return normalized.isNull() ? QStringLiteral("") : normalized;
}

} // namespace lmf::hostsystem
