#pragma once

#include "dispatch.h"

#include <QPointer>
#include <QString>

#include <vector>

#include <QWidget>

namespace lmf::externals {

// A popup menu that script builds item by item (class `MenuEx`, interface
// `IMenuEx`): AddItem appends, show opens it at the mouse cursor and waits.
//
// Without an owner window (made for a script engine) items are still taken,
// but show opens nothing and returns nothing.
class MenuEx final : public automation::TableDispatch
{
public:
    static constexpr const char *kClassId = "{BE14591B-F9BF-44E3-AA94-6954346C4257}";
    static constexpr const char *kInterfaceId = "{B12C08C3-E58A-480A-9D02-28B465910277}";
    static constexpr int kFirstCommand = 32771;

    struct Item
    {
        QString text; // empty: a separator
        int command = 0;
    };

    MenuEx();

    static const automation::InterfaceInfo &info();

    void setOwnerWidget(QWidget *owner) { m_owner = owner; m_hasOwner = owner != nullptr; }
    const std::vector<Item> &items() const { return m_items; }

    // Trimmed; an empty text appends a separator, any other text an item
    // numbered 32771 plus the number of items before it.
    bool addItem(const QString &text);
    // The chosen item's text; nothing when the menu is empty or dismissed.
    QString show();

private:
    std::vector<Item> m_items;
    QPointer<QWidget> m_owner;
    bool m_hasOwner = false;
};

} // namespace lmf::externals
