/*
 * Keeps a list of texts for script and shows it as a popup menu over the owner window. addItem
 * only stores; show builds a fresh QMenu from the list each time, so items stay for the next call.
 */
#include "menuex.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QThread>

namespace lmf::externals {

using namespace automation;

MenuEx::MenuEx() : TableDispatch(info(), QStringLiteral("MenuEx"))
{
}

const InterfaceInfo &MenuEx::info()
{
    static const InterfaceInfo table(QStringLiteral("IMenuEx"), QString::fromLatin1(kInterfaceId),
                                     {
                                         method(1, QStringLiteral("AddItem"), {param(QStringLiteral("txt"), VarType::String)},
                                                VarType::Bool, bind<&MenuEx::addItem>()),
                                         method(2, QStringLiteral("show"), {}, VarType::String, bind<&MenuEx::show>()),
                                     });
    return table;
}

bool MenuEx::addItem(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Separators get command 0 but still use up a number: after "Open" (32771) and a separator,
    // the next item is 32773.
    m_items.push_back({trimmed, trimmed.isEmpty() ? 0 : kFirstCommand + int(m_items.size())});
    return true;
}

QString MenuEx::show()
{
    // A menu needs its owner window and the widget thread; the window may
    // have closed since the menu was made.
    if (m_items.empty() || !m_hasOwner || !m_owner || !qobject_cast<QApplication *>(QCoreApplication::instance())
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return QString();
    QMenu menu(m_owner);
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].text.isEmpty()) {
            menu.addSeparator();
        } else {
            // "&" is the item's own text, not a mnemonic marker.
            QString label = m_items[i].text;
            label.replace(u'&', QStringLiteral("&&"));
            // The index is stored because the label has its "&" doubled and two items may share a
            // text.
            menu.addAction(label)->setData(qulonglong(i));
        }
    }
    // Blocks in a nested event loop until the user chooses or dismisses.
    QAction *chosen = menu.exec(QCursor::pos());
    if (!chosen)
        return QString();
    const size_t index = size_t(chosen->data().toULongLong());
    // Events handled meanwhile could change the list, so the index is checked again.
    return index < m_items.size() ? m_items[index].text : QString();
}

} // namespace lmf::externals
