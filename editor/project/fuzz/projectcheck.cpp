#include "projectcheck.h"

#include "batchhost.h"
#include "document.h"
#include "editorstate.h"
#include "projectfiles.h"

namespace lmf::editor::fuzz {

void checkProjectBytes(const QByteArray &bytes)
{
    // The check never calls the page, so a document without one will do.
    static browser::Document document(nullptr);
    static BatchDialogs answers;
    static BatchHost host(document, answers);
    EditorState state;
    ProjectFiles files(document, state, host, QStringLiteral("/nonexistent/program"));
    files.setTwipsPerPixel(15, 15);
    const ProjectReadResult result = files.checkProjectBytes(bytes, QStringLiteral("/fuzz/input.tpr"));
    // A failed check must say where and why.
    if (!result.ok() && result.message().isEmpty())
        __builtin_trap();
}

} // namespace lmf::editor::fuzz
