#pragma once

#include <QString>
#include <QStringList>

namespace lmf::browser {
class WebBrowser;
}

namespace lmf::editor {

struct BatchSaveResult
{
    bool ok = false;
    // What happened, ready to print: the file written, or which file and
    // which line stopped the command.
    QString message;
    // Problems that did not stop the save (an image that could not be
    // copied), in order.
    QStringList warnings;
};

// `lmf_template_editor --save-as PROJECT.tpr OUTPUT.tpr` without a window:
// empties the editor page in `browser`, opens `projectPath` as "Open
// Project..." does (either file generation) and saves it to `outputPath` as
// "Save Project As..." does, with its images gathered beside the output.
// Nothing is asked: existing images beside the output are replaced. The
// output is not written when reading stopped early.
BatchSaveResult saveProjectAs(browser::WebBrowser &browser, const QString &programFolder, const QString &projectPath,
                              const QString &outputPath);

} // namespace lmf::editor
