#include "regsvr.h"

#include "classregistry.h"
#include "settingsregistry.h"

#include <QFileInfo>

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
    const auto r = unregister ? av::ClassRegistry::unregisterServer(path) : av::ClassRegistry::registerServer(path);
    if (!r) {
        err << "corvalin_regsvr: " << entry << " in " << text(path) << " could not be called: "
            << text(r.error().description);
        if (!r.error().source.isEmpty())
            err << " (" << text(r.error().source) << ")";
        err << "\n";
        return 1;
    }
    if (r.value() != 0) {
        err << "corvalin_regsvr: " << entry << " in " << text(path) << " failed. Return code was: 0x"
            << text(QString::number(uint32_t(r.value()), 16).rightJustified(8, u'0')) << "\n";
        return 1;
    }
    out << entry << " in " << text(path) << " succeeded.\n";
    return 0;
}

} // namespace lmf::regsvr
