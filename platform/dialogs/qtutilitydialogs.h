#pragma once

#include "utilitydialogs.h"

namespace lmf::dialogs {

// Real, modal Qt dialogs without an owner window (scripts have none to give).
class QtUtilityDialogs : public UtilityDialogs
{
public:
    bool available() const override;
    int messageBox(const QString &text, const QString &title, int style) override;
    std::optional<QString> browseForFolder(const QString &caption) override;
    QStringList fileDialog(const FileDialogRequest &request) override;
    int execForm(QDialog &form) override;

    // The Qt name filter for a description and pattern pair: "*.*" becomes
    // "*", as the platform's "*.*" also matches names without a dot.
    static QString nameFilter(const QString &description, const QString &pattern);
};

} // namespace lmf::dialogs
