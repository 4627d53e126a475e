/*
 * Lets scripts ask the user for files through open and save dialogs. A script sets properties,
 * which stay in the object's members, and then calls one of two show methods; both go through
 * show(), which packs the members into one request and turns the chosen files into a single
 * string. The table in info() ties the script-visible names and numbers to the C++ methods. show()
 * changes no member, so the settings carry over to the next dialog and the choice is found only in
 * the returned text.
 */
#include "commondialog.h"

#include "utilitydialogs.h"

#include <QDir>
#include <QFileInfo>

namespace lmf::utilities {

namespace av = lmf::automation;

const av::ClassInfo CommonDialog::kClass{QStringLiteral("wshCommonDialogs.ucCD"),
                                         QStringLiteral("{5B1D7E42-3C6A-4F08-9D2E-7A61C0B4E9F3}"),
                                         QStringLiteral("Common dialogs for scripts")};

CommonDialog::CommonDialog() : TableDispatch(info(), QStringLiteral("ucCD")) {}

// Uses no object state, so the constructor can call it before the base class exists. The table is
// a local static, built on the first call and shared by all objects. The get and put of a property
// carry the same number, which makes them one member to callers.
const av::InterfaceInfo &CommonDialog::info()
{
    using namespace av;
    const auto text = [](const char *n) { return param(QString::fromLatin1(n), VarType::String); };
    static const InterfaceInfo table(QStringLiteral("_ucCD"), QStringLiteral("{8E3A51C6-2D74-4B9F-A0C5-16F2E7D93B48}"), {
        propGet(1, QStringLiteral("InitialDir"), {}, VarType::String, bind<&CommonDialog::initialDir>()),
        propPut(1, QStringLiteral("InitialDir"), {text("value")}, bind<&CommonDialog::setInitialDir>()),
        propGet(2, QStringLiteral("Flags"), {}, VarType::Int32, bind<&CommonDialog::flags>()),
        propPut(2, QStringLiteral("Flags"), {param(QStringLiteral("value"), VarType::Int32)}, bind<&CommonDialog::setFlags>()),
        propGet(3, QStringLiteral("DefaultExt"), {}, VarType::String, bind<&CommonDialog::defaultExt>()),
        propPut(3, QStringLiteral("DefaultExt"), {text("value")}, bind<&CommonDialog::setDefaultExt>()),
        propGet(4, QStringLiteral("DialogTitle"), {}, VarType::String, bind<&CommonDialog::dialogTitle>()),
        propPut(4, QStringLiteral("DialogTitle"), {text("value")}, bind<&CommonDialog::setDialogTitle>()),
        propGet(5, QStringLiteral("filename"), {}, VarType::String, bind<&CommonDialog::fileName>()),
        propPut(5, QStringLiteral("filename"), {text("value")}, bind<&CommonDialog::setFileName>()),
        propGet(6, QStringLiteral("Filter"), {}, VarType::String, bind<&CommonDialog::filter>()),
        propPut(6, QStringLiteral("Filter"), {text("value")}, bind<&CommonDialog::setFilter>()),
        propGet(7, QStringLiteral("FilterIndex"), {}, VarType::Int16, bind<&CommonDialog::filterIndex>()),
        propPut(7, QStringLiteral("FilterIndex"), {param(QStringLiteral("value"), VarType::Int16)},
                bind<&CommonDialog::setFilterIndex>()),
        method(8, QStringLiteral("ShowOpenDialog"), {}, VarType::String, bind<&CommonDialog::showOpenDialog>()),
        method(9, QStringLiteral("ShowSaveAsDialog"), {}, VarType::String, bind<&CommonDialog::showSaveAsDialog>()),
    });
    return table;
}

// Splits "Text\0*.txt\0All\0*.*\0\0" into (Text, *.txt) and (All, *.*). The closing NULs leave
// empty parts, and the empty description ends the list.
std::vector<std::pair<QString, QString>> CommonDialog::parseFilter(const QString &filter)
{
    std::vector<std::pair<QString, QString>> pairs;
    const QStringList parts = filter.split(QChar(0));
    // Stepping by two while a partner exists drops a last description that has no pattern.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        pairs.emplace_back(parts[i], parts[i + 1]);
    }
    return pairs;
}

// Nothing chosen gives empty text, not an error. One file gives its plain path even with
// multiSelect, so a caller recognises the list form by the NULs in it.
QString CommonDialog::answerFor(const QStringList &files, bool multiSelect)
{
    if (files.isEmpty())
        return {};
    if (!multiSelect || files.size() == 1)
        return QDir::toNativeSeparators(files.first());
    const QChar nul(0);
    // The folder is taken from the first file alone, so the list form relies on all files sharing
    // it: /d/x.txt and /d/y.txt give "/d\0x.txt\0y.txt\0\0".
    QString answer = QDir::toNativeSeparators(QFileInfo(files.first()).absolutePath()) + nul;
    for (const QString &f : files)
        answer += QFileInfo(f).fileName() + nul;
    return answer + nul;
}

av::Result<QString> CommonDialog::show(bool save)
{
    // Checked first, so that without a desktop the script gets an error it can tell from the empty
    // answer of a closed dialog.
    if (!dialogs::utilityDialogs().available())
        return av::Error::vb(5, QStringLiteral("Dialogs need a desktop session"));
    dialogs::FileDialogRequest request;
    request.save = save;
    // The flag counts for opening only; a save dialog answers with one path even when it is set.
    request.multiSelect = !save && (m_flags & kAllowMultiSelect);
    request.title = m_dialogTitle;
    request.initialDir = m_initialDir;
    request.fileName = m_fileName;
    request.defaultExt = m_defaultExt;
    request.filters = parseFilter(m_filter);
    request.filterIndex = m_filterIndex;
    return answerFor(dialogs::utilityDialogs().fileDialog(request), request.multiSelect);
}

av::Result<QString> CommonDialog::showOpenDialog()
{
    return show(false);
}

av::Result<QString> CommonDialog::showSaveAsDialog()
{
    return show(true);
}

} // namespace lmf::utilities
