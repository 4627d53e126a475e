#pragma once

#include "panelfields.h"

#include <QHash>
#include <QList>
#include <QString>

class QAbstractButton;
class QBoxLayout;
class QGroupBox;
class QToolButton;
class QWidget;

namespace lmf::editor {

// How a panel lays its rows out. Compact: a control stands with its buttons
// in one cell, as the narrow frame panel needs. Columns: buttons and units
// each take a column of their own, as in the text panel.
enum class GridShape { Compact, Columns };

// The controls built from a table of rows, by object name (the alignment
// buttons, which share one name, apart).
struct BuiltRows {
    QHash<QString, QWidget *> controls;
    QHash<QString, QGroupBox *> groups; // by caption
    QList<QToolButton *> alignButtons;  // left to right

    template <typename W>
    W *get(const QString &objectName) const
    {
        return qobject_cast<W *>(controls.value(objectName));
    }
};

// Builds `rows` into `outer`: a group box per group, in the order the groups
// first appear, each row its right-aligned label, its control, its unit and
// its buttons; a row without a group stands below them. The tab order is the
// table's order.
BuiltRows buildRows(QWidget *panel, QBoxLayout *outer, const QList<panelRules::PanelRow> &rows, GridShape shape);

} // namespace lmf::editor
