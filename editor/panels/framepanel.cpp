/*
 * Builds the frame properties panel from the rows of frameRows() and turns what the user does in
 * it into style changes on the selected page element. fill() brings values from the page into the
 * controls, and handleFieldChanged() takes them back: it records the old values, checks the text
 * and writes the styles. Arrow buttons and keys change a field's text and so take the same path as
 * typing. Controls also signal when the program changes them, so the handlers stop while m_subdued
 * is set, and other program changes block the signal where a second write would follow.
 */
#include "framepanel.h"

#include "dialogservice.h"
#include "document.h"
#include "editorstate.h"
#include "panelgrid.h"
#include "panelhost.h"
#include "panelplaces.h"
#include "panelwidgets.h"
#include "styleaccess.h"
#include "templatedocument.h"
#include "templatemodel.h"
#include "undohistory.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

namespace lmf::editor {

using namespace panelRules;

namespace {

const QString imageFilter = QStringLiteral("GIF Images (*.gif)|*.gif|JPG Images (*.jpeg;*.jpg)|*.jpeg;*.jpg");
const QString imageError = QStringLiteral("Error applying image. Please make sure this is a valid image file.");

const PanelRow &row(const char *objectName)
{
    // The name must be one of the table's rows, as the result is used without a check.
    return *rowNamed(frameRows(), QLatin1String(objectName));
}

} // namespace

FramePanel::FramePanel(PanelHost &host, UndoHistory &history, QWidget *owner)
    : ToolPanel(host, history, owner)
{
    setObjectName(QStringLiteral("frameEditDialog"));
    setWindowTitle(QStringLiteral("Frame Properties"));
    build();
    watchKeys();
}

void FramePanel::build()
{
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->setSpacing(3);
    const BuiltRows built = buildRows(this, top, frameRows(), GridShape::Compact);
    top->addStretch();

    for (const PanelRow &row : frameRows()) {
        if (!row.field)
            continue;
        // Copied, because the handlers below keep it long after the loop has ended.
        const FrameField f = *row.field;
        auto *edit = built.get<QLineEdit>(row.objectName);
        // The table must list a field's up button first and its down button second.
        auto *inc = built.get<ArrowButton>(row.buttons.at(0).objectName);
        auto *dec = built.get<ArrowButton>(row.buttons.at(1).objectName);
        m_fields.insert(f, edit);
        m_arrows.insert(f, {inc, dec});
        // textChanged also fires for setText(), which is what lets the arrows and keys work by
        // changing the text alone. It runs at each keystroke; editingFinished then tidies the text
        // at the end.
        connect(edit, &QLineEdit::textChanged, this, [this, f] { handleFieldChanged(f); });
        connect(edit, &QLineEdit::editingFinished, this, [this, f] { handleFieldFinished(f); });
        connect(inc, &QAbstractButton::pressed, this, [this, f] { handleArrow(f, true); });
        connect(dec, &QAbstractButton::pressed, this, [this, f] { handleArrow(f, false); });
    }
    auto button = [&](const char *name) { return built.get<QPushButton>(QLatin1String(name)); };
    connect(button("zOrderFront"), &QPushButton::clicked, this, &FramePanel::bringToFront);
    connect(button("zOrderBack"), &QPushButton::clicked, this, &FramePanel::sendToBack);

    m_position = built.groups.value(QStringLiteral("Position"));
    m_dimensions = built.groups.value(QStringLiteral("Dimensions"));
    m_border = built.groups.value(QStringLiteral("Border"));
    m_background = built.groups.value(QStringLiteral("Background"));
    m_borderSwatch = built.get<ColourSwatch>(QStringLiteral("borderColorBox"));
    m_borderChange = button("borderColorChange");
    connect(m_borderChange, &QPushButton::clicked, this, [this] { changeColour(true); });
    connect(button("borderColorClear"), &QPushButton::clicked, this, &FramePanel::clearBorderColour);

    m_imageField = built.get<QLineEdit>(QStringLiteral("backgroundFileFeild"));
    m_imageClear = button("backgroundImageClear");
    m_imageClear->setEnabled(false); // until there is an image to clear
    m_backgroundSwatch = built.get<ColourSwatch>(QStringLiteral("bgColorBox"));
    m_hexField = built.get<QLineEdit>(QStringLiteral("bgHexField"));
    m_transparent = built.get<QCheckBox>(QStringLiteral("frameTransparent"));
    m_visible = built.get<QCheckBox>(QStringLiteral("frameVisible"));
    connect(button("backgroundBrowse"), &QPushButton::clicked, this, &FramePanel::browseImage);
    connect(m_imageClear, &QPushButton::clicked, this, &FramePanel::clearImage);
    connect(button("bgColorChange"), &QPushButton::clicked, this, [this] { changeColour(false); });
    connect(button("bgColorClear"), &QPushButton::clicked, this, &FramePanel::clearBackgroundColour);
    connect(m_hexField, &QLineEdit::textChanged, this, &FramePanel::handleHexChanged);
    connect(m_transparent, &QCheckBox::toggled, this, &FramePanel::handleTransparentToggled);
    connect(m_visible, &QCheckBox::toggled, this, &FramePanel::handleVisibleToggled);
}

void FramePanel::place()
{
    if (!m_textPanel)
        return;
    const QRect text = m_textPanel->frameGeometry();
    // Done before the size is taken, so the places below are tried with the width the panel will
    // really have.
    resize(m_textPanel->width(), height());
    const QSize size = frameGeometry().size();
    const QWidget *owner = parentWidget();
    const std::optional<QRect> area = screenArea();
    if (!owner || !area) {
        move(text.left(), text.top() + text.height());
        return;
    }
    // Below the text panel, as it always stood, where that is clear of the
    // window and on the screen; else above it or beside it; else where the
    // panels' placement rule puts it.
    const QRect window = owner->frameGeometry();
    // Below, above, right, then left. QRect's bottom() and right() name the last pixel inside,
    // hence the + 1: a panel with top 100 and height 200 has bottom() 299, and 300 is the first
    // free row.
    const QPoint tries[] = {{text.left(), text.bottom() + 1}, {text.left(), text.top() - size.height()},
                            {text.right() + 1, text.top()}, {text.left() - size.width(), text.top()}};
    for (const QPoint &at : tries) {
        const QRect place(at, size);
        if (area->contains(place) && !place.intersects(window) && !place.intersects(text)) {
            move(at);
            return;
        }
    }
    move(panelPlaces::firstPlaces(*area, window, text.size(), size).frame.topLeft());
}

void FramePanel::setFieldQuietly(QLineEdit *field, const QString &text)
{
    // Without the blocker the new text would run the field's handler again and record and write a
    // second time. setText() also clears the modified flag, so a field set this way no longer
    // counts as being typed in.
    const QSignalBlocker quiet(field);
    field->setText(text);
}

// Both halves are needed: the flag shows that the user and not the program changed the text, and
// the focus shows that the user has not left the field.
bool FramePanel::beingTyped(const QLineEdit *field)
{
    // The window's focus field, not the application's: a panel need not be
    // the active window for the user to be typing in it.
    return field && field->isModified() && field->window()->focusWidget() == field;
}

void FramePanel::showFieldText(QLineEdit *field, const QString &text)
{
    if (!field || beingTyped(field) || field->text() == text)
        return;
    field->setText(text);
}

// Drops the flags but leaves the texts, so the next showFieldText() is free to replace them.
void FramePanel::forgetTyping()
{
    for (QLineEdit *field : std::as_const(m_fields))
        field->setModified(false);
    m_hexField->setModified(false);
}

void FramePanel::fill(const PanelFill &v, const QString &id)
{
    if (id != m_filledFor) {
        // Another element: whatever was being typed belonged to the last one.
        forgetTyping();
        m_filledFor = id;
    }
    // The panel is subdued while it fills; a field that already shows the
    // value is not rewritten (its cursor and selection stay).
    m_visible->setChecked(v.frameVisible);
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        showFieldText(it.value(), v.fields.value(it.key()));
    showFieldText(m_hexField, v.hexText);
    m_backgroundSwatch->setColour(v.backgroundColour);
    m_borderSwatch->setColour(v.borderColour);
    // A fill can switch the button on but not off; that happens when the frame is made
    // transparent.
    if (v.enableImageClear)
        m_imageClear->setEnabled(true);
    m_imageField->setText(v.imageText);
    m_transparent->setChecked(v.transparent);
}

void FramePanel::setFrameControlsLocked(bool locked)
{
    // The background group is not in the list and stays usable while the body is selected. The
    // casts give the list one common type.
    for (QWidget *w : {static_cast<QWidget *>(m_position), static_cast<QWidget *>(m_dimensions),
                       static_cast<QWidget *>(m_border), static_cast<QWidget *>(m_visible)})
        w->setEnabled(!locked);
}

// Runs at each change of a field's text, so the page follows the typing. The closing selectFromVB
// call redraws the outline from the finished frame, padding included: a frame 300px wide with 5px
// padding gets an outline of 310px. Changes of stacking order skip it, as they alter neither place
// nor size, and so do elements that are not frames.
void FramePanel::handleFieldChanged(FrameField f)
{
    const QString id = selectedId();
    if (m_subdued || id.isEmpty())
        return;
    guarded([&] {
        const PanelRow &row = frameRow(f);
        browser::Document &doc = m_host.document();
        const browser::Element frame = doc.element(id);
        const browser::Element outline = doc.element(elementIds::editFrame);
        QLineEdit *edit = m_fields.value(f);

        // 1. The values about to be overwritten.
        record(row.undo);

        // 2. The text's check. A field still being typed in keeps what was
        // typed; it shows the replacement once the typing is complete.
        const FieldCheck check = checkFieldText(row.check, edit->text());
        if (check.replacement && !beingTyped(edit))
            setFieldQuietly(edit, *check.replacement);
        const QVariant value = check.value;

        // 3, 4. The outline first, then the frame. The viewer frame's width
        // governs its height.
        const QString width = frameRow(FrameField::Width).style;
        const QString height = frameRow(FrameField::Height).style;
        // Sets only the height that goes with the new width. The width itself is written by the
        // switch further down, which this case still reaches.
        if (isViewerFrame(id) && f == FrameField::Width) {
            const int derived = viewerHeightForWidth(check.value);
            setFieldQuietly(m_fields[FrameField::Height], QString::number(derived));
            outline.setStyle(height, derived);
            frame.setStyle(height, derived);
        }
        // A height typed for the viewer never reaches the page: the height is worked out from the
        // width field, and both are written together. While the user is typing, the field can
        // therefore differ from the frame until handleFieldFinished() corrects it.
        if (isViewerFrame(id) && f == FrameField::Height) {
            // The typed height gives way to the one the width gives.
            const double viewerWidth =
                checkFieldText(FrameField::Width, m_fields[FrameField::Width]->text()).value;
            const int derived = viewerHeightForWidth(viewerWidth);
            if (!beingTyped(edit))
                setFieldQuietly(edit, QString::number(derived));
            outline.setStyles({{width, viewerWidth}, {height, derived}});
            frame.setStyles({{width, viewerWidth}, {height, derived}});
        } else {
            switch (row.write) {
            case Write::OutlineThenFrame:
                outline.setStyle(row.style, value);
                frame.setStyle(row.style, value);
                break;
            case Write::Frame:
                frame.setStyle(row.style, value);
                break;
            case Write::WholeNumber:
                // Cuts off the fraction, so 3.9 is written as 3.
                frame.setStyle(row.style, int(check.value));
                break;
            case Write::Border: {
                // The style before the width.
                const BorderStyle border = borderFor(check.value);
                frame.setStyles({{QStringLiteral("borderStyle"), border.style}, {row.style, border.width}});
                break;
            }
            }
        }

        // 5. The outline and its handles follow the frame's new place and
        // size, as selecting it draws them, so a handle dragged next starts
        // from the size just typed.
        if (f != FrameField::Order && id.startsWith(kFrameIdPrefix))
            doc.callFunction(QStringLiteral("selectFromVB"), id);
    });
}

void FramePanel::handleFieldFinished(FrameField f)
{
    QLineEdit *edit = m_fields.value(f);
    // Return and a later loss of focus can both signal the end of one edit; the second finds the
    // flag cleared and stops here. The value reached the page with the last keystroke, so the
    // texts below are set quietly and nothing is written again.
    if (!edit->isModified())
        return;
    edit->setModified(false);
    // The typing is complete: the field shows what was applied.
    const FieldCheck check = checkFieldText(f, edit->text());
    if (check.replacement)
        setFieldQuietly(edit, *check.replacement);
    else if (f == FrameField::Height && isViewerFrame(selectedId()))
        setFieldQuietly(edit, QString::number(viewerHeightForWidth(
                                  checkFieldText(FrameField::Width, m_fields[FrameField::Width]->text()).value)));
}

void FramePanel::handleArrow(FrameField f, bool up)
{
    if (selectedId().isEmpty())
        return;
    QLineEdit *edit = m_fields.value(f);
    // No next text means that the field cannot step that way, and it stays as it is. Otherwise
    // setText() starts handleFieldChanged(), which does the recording and the writing.
    if (const std::optional<QString> next = arrowStep(f, edit->text(), up))
        edit->setText(*next);
}

// The keyboard's counterpart of handleArrow(), with a step of any size. It leaves the check for an
// empty selection to handleFieldChanged().
void FramePanel::stepField(FrameField f, int delta)
{
    QLineEdit *edit = m_fields.value(f);
    if (const std::optional<QString> next = keyStep(f, edit->text(), delta))
        edit->setText(*next);
}

void FramePanel::bringToFront()
{
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    guarded([&] {
        const PanelRow &order = frameRow(FrameField::Order);
        record(order.undo);
        TemplateDocument model(m_host.document(), m_host.editorState(), m_host.programFolder());
        // With 7 as the highest order the frame gets 8, even if it was the one at 7. The outline
        // is raised after that and counts again, so it comes to 9; raised earlier, it would only
        // tie with the frame.
        m_host.document().element(id).setStyle(order.style, model.highestFrameOrder() + 1);
        m_host.displayProperties();
        model.raiseEditOutline();
    });
}

void FramePanel::sendToBack()
{
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    guarded([&] {
        const PanelRow &order = frameRow(FrameField::Order);
        record(order.undo);
        // Frames that share order 0 stack in document order, so a later frame sent to the back
        // still lies over an earlier one at 0.
        m_host.document().element(id).setStyle(order.style, 0);
        m_host.displayProperties();
    });
}

void FramePanel::changeColour(bool border)
{
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    const PanelRow &colour = row(border ? "borderColorBox" : "bgColorBox");
    const QString &style = colour.style;
    ColourSwatch *swatch = border ? m_borderSwatch : m_backgroundSwatch;
    guarded([&] {
        const browser::Element frame = m_host.document().element(id);
        record(colour.undo);
        // A swatch without a colour starts the dialog at white. Cancelling leaves the swatch and
        // the frame's colour untouched.
        const std::optional<QColor> chosen = m_host.dialogs().chooseColour(swatch->colour().value_or(Qt::white));
        if (!chosen)
            return;
        swatch->setColour(*chosen);
        frame.setStyle(style, colourText(*chosen));
        // Only a background colour concerns the hex field and the transparent box. The field is
        // set quietly, or handleHexChanged() would record and write the same colour again.
        if (!border) {
            setFieldQuietly(m_hexField, colourText(*chosen));
            showNotTransparent();
        }
    });
}

void FramePanel::clearBorderColour()
{
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    guarded([&] {
        const PanelRow &colour = row("borderColorBox");
        record(colour.undo);
        m_host.document().element(id).setStyle(colour.style, QString());
        m_host.displayProperties();
    });
}

void FramePanel::clearBackgroundColour()
{
    // Emptied here directly, and even with nothing selected, whereas clearBorderColour() leaves
    // its swatch to displayProperties().
    m_backgroundSwatch->setColour(std::nullopt);
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    guarded([&] { m_host.document().element(id).setStyle(row("bgColorBox").style, QString()); });
}

void FramePanel::handleHexChanged()
{
    const QString id = selectedId();
    if (m_subdued || id.isEmpty())
        return;
    guarded([&] {
        const PanelRow &hex = row("bgHexField");
        record(hex.undo);
        const std::optional<QString> colour = hexFieldColour(m_hexField->text());
        // A half-typed code gives no colour yet, so the frame, the swatch and the transparent box
        // keep what they show.
        if (!colour)
            return;
        m_host.document().element(id).setStyle(hex.style, *colour);
        m_backgroundSwatch->setColour(swatchColour(*colour));
        showNotTransparent();
    });
}

void FramePanel::browseImage()
{
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    dialogs::FileDialogOptions options;
    options.filter = imageFilter;
    const QString path = m_host.dialogs().openFile(options);
    if (path.isEmpty())
        return;
    applyImageFile(path);
}

namespace {

// A file as the page must name it: an escaped "file://" URL, as the program
// folder's images are, so "#", "%", spaces, quotes and brackets in a folder
// are read as part of the path. The project writer and the image field turn
// it back into the plain path.
QString pageFileUrl(const QString &path)
{
    return QStringLiteral("file://")
           + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), QByteArrayLiteral("/")));
}

} // namespace

void FramePanel::applyImageFile(const QString &path)
{
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    // The page takes any reference without complaint, so the file is checked
    // here: only a readable image is applied.
    QImageReader reader(path);
    // Comes before the recording, so a refused file leaves no undo entry. canRead() judges the
    // format and the start of the data and does not decode the whole picture.
    if (!reader.canRead()) {
        m_host.dialogs().showMessage(imageError);
        return;
    }
    try {
        const PanelRow &image = row("backgroundFileFeild");
        record(image.undo);
        // The field shows the plain path, while the page gets the escaped URL below.
        m_imageField->setText(path);
        m_imageClear->setEnabled(true);
        m_host.document().element(id).setStyle(image.style,
                                               QStringLiteral("url(") + pageFileUrl(path) + QLatin1Char(')'));
        showNotTransparent();
    } catch (const browser::DocumentError &) {
        m_host.dialogs().showMessage(imageError);
    }
}

void FramePanel::clearImage()
{
    // Nothing listens to this field's text, so clearing it writes nothing to the page; the style
    // is emptied separately below, if an element is selected.
    m_imageField->clear();
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    guarded([&] { m_host.document().element(id).setStyle(row("backgroundFileFeild").style, QString()); });
}

void FramePanel::showNotTransparent()
{
    // The frame has a colour or an image now: the box tells the truth
    // without taking that away again.
    const QSignalBlocker quiet(m_transparent);
    m_transparent->setChecked(false);
}

void FramePanel::handleTransparentToggled(bool checked)
{
    const QString id = selectedId();
    if (m_subdued || id.isEmpty())
        return;
    guarded([&] {
        // Recorded once for the whole change, since clearImage() and clearBackgroundColour()
        // record nothing themselves. Ticking the box takes away both colour and image; unticking
        // it removes the image but does not bring an earlier colour back.
        record(row("frameTransparent").undo);
        clearImage();
        if (checked) {
            clearBackgroundColour();
            m_imageField->clear();
            m_imageClear->setEnabled(false);
        } else {
            m_imageField->clear();
            m_host.document().element(id).setStyle(row("backgroundFileFeild").style, QString());
        }
    });
}

void FramePanel::handleVisibleToggled(bool checked)
{
    const QString id = selectedId();
    // fill() ticks this box too, and the subdued check keeps that from being recorded and written
    // as if the user had done it.
    if (m_subdued || id.isEmpty())
        return;
    guarded([&] {
        const PanelRow &visible = row("frameVisible");
        record(visible.undo);
        m_host.document().element(id).setStyle(visible.style,
                                               checked ? QStringLiteral("visible") : QStringLiteral("hidden"));
    });
}

} // namespace lmf::editor
