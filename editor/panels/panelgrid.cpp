/*
 * Turns a table of row descriptions into the live controls of a property panel. buildRows hands
 * the table to a GridBuilder, which walks it in order, makes a group box with a grid the first
 * time a caption turns up, and places the row's label, control and buttons in that grid's next
 * free row. The controls are collected by object name in one BuiltRows, which is handed back at
 * the end. The grid shape decides how tightly a row is packed and which columns it takes. Qt's
 * parent widgets own what is built; the result holds plain pointers to it.
 */
#include "panelgrid.h"

#include "panelwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace lmf::editor {

using panelRules::PanelRow;
using panelRules::RowKind;

namespace {

// Pixel sizes of the controls; the rows' table says what they are.
constexpr int kNumberFieldWidth = 40;
constexpr int kHexFieldWidth = 60;
constexpr int kNarrowListWidth = 40;
constexpr int kAlignButtonSize = 17;

// Good for one build: build() moves m_built out, while m_nextRow would still count the old rows.
class GridBuilder
{
public:
    GridBuilder(QWidget *panel, QBoxLayout *outer, GridShape shape) : m_panel(panel), m_outer(outer), m_shape(shape) {}

    BuiltRows build(const QList<PanelRow> &rows)
    {
        for (const PanelRow &row : rows) {
            if (row.group.isEmpty()) {
                addUngrouped(row);
                continue;
            }
            QGroupBox *group = groupFor(row.group);
            // The cast holds because groupFor gives each group box a QGridLayout.
            auto *grid = static_cast<QGridLayout *>(group->layout());
            // A group new to the hash starts at row 0. addRow takes the counter by reference and
            // advances it, so the rows of one group may lie scattered through the table and still
            // follow each other in the grid.
            addRow(row, group, grid, m_nextRow[group]);
        }
        return std::move(m_built);
    }

private:
    // The caption is the key, so rows with equal captions share one box.
    QGroupBox *groupFor(const QString &title)
    {
        if (QGroupBox *group = m_built.groups.value(title))
            return group;
        auto *group = new QGroupBox(title, m_panel);
        auto *grid = new QGridLayout(group);
        if (m_shape == GridShape::Compact) {
            // Small margins and spacing, so the panel fits the text panel's width.
            grid->setContentsMargins(3, 2, 3, 2);
        } else {
            grid->setContentsMargins(3, 3, 3, 3);
        }
        grid->setHorizontalSpacing(3);
        grid->setVerticalSpacing(2);
        m_outer->addWidget(group);
        m_built.groups.insert(title, group);
        return group;
    }

    QLabel *label(const QString &text, QWidget *parent)
    {
        auto *label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    }

    QPushButton *button(const panelRules::RowButton &spec, QWidget *parent)
    {
        auto *button = new QPushButton(spec.caption, parent);
        button->setObjectName(spec.objectName);
        // Inside a QDialog, an auto-default button could be pressed by Enter typed in a field.
        button->setAutoDefault(false);
        if (m_shape == GridShape::Compact) {
            // As narrow as its caption: the panel is as wide as the text panel.
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            // Measured in the button's own font: a caption 30 pixels wide gives a minimum of 40.
            button->setMinimumWidth(button->fontMetrics().horizontalAdvance(spec.caption) + 10);
            // Tab reaches the button, but a click leaves the keyboard focus where it was.
            button->setFocusPolicy(Qt::TabFocus);
        }
        keep(button);
        return button;
    }

    // Records a control under its object name, so setObjectName has to come first. A second
    // control of the same name would replace the first in the hash. The pointer comes back with
    // its own type, so a call can stand inside addWidget.
    template <typename W>
    W *keep(W *widget)
    {
        m_built.controls.insert(widget->objectName(), widget);
        return widget;
    }

    // A field with its arrows beside it, the up arrow above the down arrow.
    QWidget *numberField(const PanelRow &row)
    {
        // The panel is only the first parent: adding the box to the group's grid moves it under
        // the group box.
        auto *box = new QWidget(m_panel);
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        auto *edit = new QLineEdit(box);
        edit->setObjectName(row.objectName);
        edit->setFixedWidth(kNumberFieldWidth);
        if (row.readOnly) {
            edit->setReadOnly(true);
            // A read-only field takes the window's colour as its background, which sets it apart
            // from fields that can be typed in.
            QPalette grey = edit->palette();
            grey.setColor(QPalette::Base, grey.color(QPalette::Window));
            edit->setPalette(grey);
        }
        keep(edit);
        auto *arrows = new QVBoxLayout;
        arrows->setSpacing(0);
        // The first two buttons of a number row are its up and down arrows, in that order, so the
        // row must list at least two.
        for (int i = 0; i < 2; ++i) {
            auto *arrow = new ArrowButton(i == 0, box);
            arrow->setObjectName(row.buttons.at(i).objectName);
            arrows->addWidget(keep(arrow));
        }
        layout->addWidget(edit);
        layout->addLayout(arrows);
        return box;
    }

    // Places one table row at grid row r and leaves r at the next free row. Column 0 is for the
    // label; a check box carries its caption itself.
    void addRow(const PanelRow &row, QGroupBox *group, QGridLayout *grid, int &r)
    {
        const bool compact = m_shape == GridShape::Compact;
        switch (row.kind) {
        case RowKind::Number: {
            grid->addWidget(label(row.label, group), r, 0);
            grid->addWidget(numberField(row), r, 1);
            // Column 2 holds either the unit or the further buttons, so those after the two arrows
            // are built only for a row without a unit.
            if (!row.unit.isEmpty()) {
                grid->addWidget(new QLabel(row.unit, m_panel), r, 2);
            } else {
                auto *extra = new QHBoxLayout;
                for (int i = 2; i < row.buttons.size(); ++i)
                    extra->addWidget(button(row.buttons.at(i), group));
                grid->addLayout(extra, r, 2);
            }
            break;
        }
        case RowKind::Colour: {
            const QColor emptyLook; // no fill; a panel may give it a look of its own
            auto *swatch = new ColourSwatch(emptyLook, group);
            swatch->setObjectName(row.objectName);
            keep(swatch);
            // Compact puts the swatch and its buttons in one line across columns 1 and 2.
            // Otherwise the swatch has column 1 and the buttons go on from column 2, the second
            // one in column 3.
            if (compact) {
                auto *line = new QHBoxLayout;
                line->addWidget(swatch);
                for (const panelRules::RowButton &b : row.buttons)
                    line->addWidget(button(b, group));
                grid->addWidget(label(row.label, group), r, 0);
                grid->addLayout(line, r, 1, 1, 2);
            } else {
                grid->addWidget(swatch, r, 1);
                for (int i = 0; i < row.buttons.size(); ++i)
                    grid->addWidget(button(row.buttons.at(i), group), r, 2 + i);
                grid->addWidget(label(row.label, group), r, 0);
            }
            break;
        }
        case RowKind::Image: {
            grid->addWidget(label(row.label, group), r, 0);
            auto *path = new QLineEdit(group);
            path->setObjectName(row.objectName);
            path->setReadOnly(true);
            grid->addWidget(keep(path), r, 1, 1, 2);
            // The buttons go below the path in a grid row of their own. With the step after the
            // switch, an image row that starts at 4 leaves r at 6.
            ++r;
            auto *line = new QHBoxLayout;
            for (const panelRules::RowButton &b : row.buttons)
                line->addWidget(button(b, group));
            grid->addLayout(line, r, 1, 1, 2);
            break;
        }
        case RowKind::Hex: {
            grid->addWidget(label(row.label, group), r, 0);
            auto *hex = new QLineEdit(group);
            hex->setObjectName(row.objectName);
            hex->setFixedWidth(kHexFieldWidth);
            grid->addWidget(keep(hex), r, 1);
            break;
        }
        case RowKind::Check: {
            auto *box = new QCheckBox(row.label, group);
            box->setObjectName(row.objectName);
            keep(box);
            if (compact) {
                grid->addWidget(box, r, 1, 1, 2);
            } else {
                box->setLayoutDirection(Qt::RightToLeft); // the box right of its caption
                // The alignment keeps the check box at its natural width; stretched over the four
                // columns, its box would move to the far right, away from the caption.
                grid->addWidget(box, r, 0, 1, 4, Qt::AlignLeft);
            }
            break;
        }
        case RowKind::List: {
            auto *list = new QComboBox(group);
            list->setObjectName(row.objectName);
            if (row.editable) {
                list->setEditable(true);
                // Text typed into the list does not become a new entry.
                list->setInsertPolicy(QComboBox::NoInsert);
            }
            list->addItems(row.entries);
            keep(list);
            if (row.unit.isEmpty() && row.buttons.isEmpty()) {
                grid->addWidget(label(row.label, group), r, 0);
                grid->addWidget(list, r, 1, 1, 3);
            } else {
                // A narrow list for a number, its unit and its buttons.
                list->setFixedWidth(kNarrowListWidth);
                QList<QPushButton *> buttons;
                for (const panelRules::RowButton &b : row.buttons)
                    buttons << button(b, group);
                grid->addWidget(label(row.label, group), r, 0);
                grid->addWidget(list, r, 1);
                // The unit's label is placed even when it is empty, so the buttons start at column
                // 3 either way.
                grid->addWidget(new QLabel(row.unit, group), r, 2);
                for (int i = 0; i < buttons.size(); ++i)
                    grid->addWidget(buttons.at(i), r, 3 + i);
            }
            break;
        }
        case RowKind::Align: {
            auto *line = new QHBoxLayout;
            line->setSpacing(1);
            for (const panelRules::RowButton &b : row.buttons) {
                auto *button = new QToolButton(group);
                button->setObjectName(b.objectName);
                // The index tells the buttons apart and picks their picture. They go into
                // alignButtons and not through keep, where a shared object name would leave only
                // the last one.
                button->setProperty("index", b.index);
                button->setIcon(alignmentPicture(b.index));
                button->setFixedSize(kAlignButtonSize, kAlignButtonSize);
                m_built.alignButtons << button;
                line->addWidget(button);
            }
            // The row's own object name belongs to this label. It starts with the first button's
            // caption, or empty when the row has no buttons.
            auto *shown = new QLabel(row.buttons.isEmpty() ? QString() : row.buttons.first().caption, group);
            shown->setObjectName(row.objectName);
            line->addWidget(keep(shown));
            line->addStretch();
            grid->addWidget(label(row.label, group), r, 0);
            grid->addLayout(line, r, 1, 1, 3);
            break;
        }
        }
        ++r;
    }

    // The box joins the outer layout when its row is reached, so it stands below the groups made
    // up to then.
    void addUngrouped(const PanelRow &row)
    {
        // Only a check box stands outside the groups.
        Q_ASSERT(row.kind == RowKind::Check);
        auto *box = new QCheckBox(row.label, m_panel);
        box->setObjectName(row.objectName);
        m_outer->addWidget(keep(box));
    }

    QWidget *m_panel;
    QBoxLayout *m_outer;
    GridShape m_shape;
    BuiltRows m_built;
    QHash<QGroupBox *, int> m_nextRow;
};

} // namespace

BuiltRows buildRows(QWidget *panel, QBoxLayout *outer, const QList<PanelRow> &rows, GridShape shape)
{
    return GridBuilder(panel, outer, shape).build(rows);
}

} // namespace lmf::editor
