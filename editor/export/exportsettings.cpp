/*
 * Builds the export's settings by starting from the struct's defaults and replacing a value only
 * when the INI file holds a usable one, so the caller gets a complete object even from a missing
 * file.
 */
#include "exportsettings.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>

namespace lmf::editor {

namespace {

// "https://host.example", "http://host:8080" or a bare "host.example".
QString normalisedHost(const QString &value)
{
    // Anchored at both ends, so a path, a quote or a space inside the value gives an empty string,
    // which load() takes as "keep the default".
    static const QRegularExpression form(
        QStringLiteral("^(?:(https?)://)?([A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?(?::\\d{1,5})?)/?$"));
    const QRegularExpressionMatch match = form.match(value.trimmed());
    if (!match.hasMatch())
        return QString();
    const QString scheme = match.captured(1).isEmpty() ? QStringLiteral("http") : match.captured(1).toLower();
    return scheme + QStringLiteral("://") + match.captured(2);
}

} // namespace

ExportSettings ExportSettings::load(const QString &iniPath)
{
    ExportSettings settings;
    if (iniPath.isEmpty() || !QFile::exists(iniPath))
        return settings;
    QSettings file(iniPath, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("export"));
    const QString email = file.value(QStringLiteral("supportEmail")).toString().trimmed();
    if (!email.isEmpty())
        settings.supportEmail = email;
    const QString host = normalisedHost(file.value(QStringLiteral("flashDownloadHost")).toString());
    if (!host.isEmpty())
        settings.flashDownloadHost = host;
    return settings;
}

ExportSettings ExportSettings::loadFromProgramFolder(const QString &programFolder)
{
    return load(QDir(programFolder).filePath(fileName()));
}

} // namespace lmf::editor
