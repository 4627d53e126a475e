#pragma once

#include "classregistry.h"
#include "dispatch.h"

namespace lmf::utilities {

// Our own "wshCommonDialogs.ucCD": the common-dialog component scripts and
// the utilities library create by name. It keeps the properties a caller
// sets and shows the open or save dialog through the utility dialogs.
//
// Answers: the empty text when cancelled; the chosen path; with
// OFN_ALLOWMULTISELECT (0x200) and several files, the folder and then each
// name, every one followed by a NUL character, and one NUL more.
class CommonDialog : public automation::TableDispatch
{
public:
    static constexpr int32_t kAllowMultiSelect = 0x200;
    static const automation::ClassInfo kClass;

    CommonDialog();
    static const automation::InterfaceInfo &info();

    QString initialDir() const { return m_initialDir; }
    void setInitialDir(const QString &v) { m_initialDir = v; }
    int32_t flags() const { return m_flags; }
    void setFlags(int32_t v) { m_flags = v; }
    QString defaultExt() const { return m_defaultExt; }
    void setDefaultExt(const QString &v) { m_defaultExt = v; }
    QString dialogTitle() const { return m_dialogTitle; }
    void setDialogTitle(const QString &v) { m_dialogTitle = v; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &v) { m_fileName = v; }
    QString filter() const { return m_filter; }
    void setFilter(const QString &v) { m_filter = v; }
    int16_t filterIndex() const { return m_filterIndex; }
    void setFilterIndex(int16_t v) { m_filterIndex = v; }

    automation::Result<QString> showOpenDialog();
    automation::Result<QString> showSaveAsDialog();

    // Description and pattern pairs of a NUL-separated filter text.
    static std::vector<std::pair<QString, QString>> parseFilter(const QString &filter);
    // The answer text for the chosen files (see the class comment).
    static QString answerFor(const QStringList &files, bool multiSelect);

private:
    automation::Result<QString> show(bool save);

    QString m_initialDir;
    int32_t m_flags = 0;
    QString m_defaultExt;
    QString m_dialogTitle;
    QString m_fileName;
    QString m_filter;
    int16_t m_filterIndex = 1;
};

} // namespace lmf::utilities
