#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace lmf::editor {

// One row of the undo history: what kind of change, on which element, and the
// style values it is about to overwrite, exactly as the style returned them.
struct UndoEntry {
    QString action;
    QString element;
    QVariant firstValue;
    QVariant secondValue;
};

// The second value of an entry that saves only one: the 16-bit integer -1.
inline QVariant noSecondValue()
{
    return QVariant::fromValue<qint16>(-1);
}

// Style writes in order, as Element::setStyles takes them.
using StyleWrites = QList<QPair<QString, QVariant>>;

// The kinds of change the history knows.
namespace undoActions {
inline const QString move = QStringLiteral("Move");
inline const QString dimensions = QStringLiteral("Dimensions");
inline const QString borderWidth = QStringLiteral("BorderWidth");
inline const QString borderColor = QStringLiteral("BorderColor");
inline const QString backgroundImage = QStringLiteral("BackgroundImage");
inline const QString backgroundColor = QStringLiteral("BackgroundColor");
inline const QString transparency = QStringLiteral("Transparency");
inline const QString visibility = QStringLiteral("Visibility");
inline const QString zOrder = QStringLiteral("ZOrder");
inline const QString padding = QStringLiteral("Padding");
inline const QString fontStyle = QStringLiteral("FontStyle");
inline const QString font = QStringLiteral("Font");
inline const QString fontColor = QStringLiteral("FontColor");
inline const QString fontSize = QStringLiteral("FontSize");
inline const QString align = QStringLiteral("Align");
inline const QString underline = QStringLiteral("Underline");
} // namespace undoActions

} // namespace lmf::editor
