#include "batchhost.h"

#include "pagesize.h"

namespace lmf::editor {

void BatchHost::printout(const QString &text)
{
    // The console would also show the records read; only copy problems matter here.
    if (text.startsWith(QLatin1String("Could not overwrite file:")))
        m_dialogs.messages.append(text);
}

void BatchHost::runPageSizeItem(int width)
{
    setPageSizeForWidth(m_document, width);
}

} // namespace lmf::editor
