#include "framepanel.h"

#include "dialogservice.h"
#include "document.h"
#include "editorstate.h"
#include "panelhost.h"
#include "panelwidgets.h"
#include "styleaccess.h"
#include "templatedocument.h"
#include "templatemodel.h"
#include "undohistory.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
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

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QPushButton *smallButton(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    // As narrow as its caption: the panel is as wide as the text panel.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(text) + 10);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Small margins and spacing, so the panel fits the text panel's width.
void tighten(QGridLayout *layout)
{
    layout->setContentsMargins(3, 2, 3, 2);
    layout->setHorizontalSpacing(3);
    layout->setVerticalSpacing(2);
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

QWidget *FramePanel::numberRow(FrameField f, const char *fieldName, const char *incName, const char *decName,
                               bool readOnly)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *edit = new QLineEdit(row);
    edit->setObjectName(QLatin1String(fieldName));
    edit->setFixedWidth(40);
    if (readOnly) {
        edit->setReadOnly(true);
        QPalette grey = edit->palette();
        grey.setColor(QPalette::Base, grey.color(QPalette::Window));
        edit->setPalette(grey);
    }
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    auto *inc = new ArrowButton(true, row);
    inc->setObjectName(QLatin1String(incName));
    auto *dec = new ArrowButton(false, row);
    dec->setObjectName(QLatin1String(decName));
    arrows->addWidget(inc);
    arrows->addWidget(dec);
    layout->addWidget(edit);
    layout->addLayout(arrows);
    m_fields.insert(f, edit);
    m_arrows.insert(f, {inc, dec});
    connect(edit, &QLineEdit::textChanged, this, [this, f] { handleFieldChanged(f); });
    connect(edit, &QLineEdit::editingFinished, this, [this, f] { handleFieldFinished(f); });
    connect(inc, &QAbstractButton::pressed, this, [this, f] { handleArrow(f, true); });
    connect(dec, &QAbstractButton::pressed, this, [this, f] { handleArrow(f, false); });
    return row;
}

void FramePanel::build()
{
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->setSpacing(3);
    auto pixels = [this] { return new QLabel(QStringLiteral("Pixels"), this); };

    m_position = new QGroupBox(QStringLiteral("Position"), this);
    auto *pos = new QGridLayout(m_position);
    tighten(pos);
    pos->addWidget(fieldLabel(QStringLiteral("Left"), m_position), 0, 0);
    pos->addWidget(numberRow(FrameField::Left, "frameLeft", "incLeft", "decLeft"), 0, 1);
    pos->addWidget(pixels(), 0, 2);
    pos->addWidget(fieldLabel(QStringLiteral("Top"), m_position), 1, 0);
    pos->addWidget(numberRow(FrameField::Top, "frameTop", "incTop", "decTop"), 1, 1);
    pos->addWidget(pixels(), 1, 2);
    pos->addWidget(fieldLabel(QStringLiteral("Order"), m_position), 2, 0);
    pos->addWidget(numberRow(FrameField::Order, "zOrderField", "incZOrder", "decZOrder", true), 2, 1);
    auto *orderButtons = new QHBoxLayout;
    QPushButton *front = smallButton(QStringLiteral("Front"), "zOrderFront", m_position);
    QPushButton *back = smallButton(QStringLiteral("Back"), "zOrderBack", m_position);
    orderButtons->addWidget(front);
    orderButtons->addWidget(back);
    pos->addLayout(orderButtons, 2, 2);
    connect(front, &QPushButton::clicked, this, &FramePanel::bringToFront);
    connect(back, &QPushButton::clicked, this, &FramePanel::sendToBack);
    top->addWidget(m_position);

    m_dimensions = new QGroupBox(QStringLiteral("Dimensions"), this);
    auto *dim = new QGridLayout(m_dimensions);
    tighten(dim);
    dim->addWidget(fieldLabel(QStringLiteral("Width"), m_dimensions), 0, 0);
    dim->addWidget(numberRow(FrameField::Width, "frameWidth", "incWidth", "decWidth"), 0, 1);
    dim->addWidget(pixels(), 0, 2);
    dim->addWidget(fieldLabel(QStringLiteral("Height"), m_dimensions), 1, 0);
    dim->addWidget(numberRow(FrameField::Height, "frameHeight", "incHeight", "decHeight"), 1, 1);
    dim->addWidget(pixels(), 1, 2);
    top->addWidget(m_dimensions);

    m_border = new QGroupBox(QStringLiteral("Border"), this);
    auto *bor = new QGridLayout(m_border);
    tighten(bor);
    bor->addWidget(fieldLabel(QStringLiteral("Width"), m_border), 0, 0);
    bor->addWidget(numberRow(FrameField::BorderWidth, "frameBorderField", "incBorder", "decBorder"), 0, 1);
    bor->addWidget(pixels(), 0, 2);
    bor->addWidget(fieldLabel(QStringLiteral("Color"), m_border), 1, 0);
    auto *borderColour = new QHBoxLayout;
    m_borderSwatch = new ColourSwatch(QColor(), m_border);
    m_borderSwatch->setObjectName(QStringLiteral("borderColorBox"));
    m_borderChange = smallButton(QStringLiteral("Change"), "borderColorChange", m_border);
    QPushButton *borderClear = smallButton(QStringLiteral("Clear"), "borderColorClear", m_border);
    borderColour->addWidget(m_borderSwatch);
    borderColour->addWidget(m_borderChange);
    borderColour->addWidget(borderClear);
    bor->addLayout(borderColour, 1, 1, 1, 2);
    bor->addWidget(fieldLabel(QStringLiteral("Padding"), m_border), 2, 0);
    bor->addWidget(numberRow(FrameField::Padding, "framePaddingField", "incPadding", "decPadding"), 2, 1);
    bor->addWidget(pixels(), 2, 2);
    connect(m_borderChange, &QPushButton::clicked, this, [this] { changeColour(true); });
    connect(borderClear, &QPushButton::clicked, this, &FramePanel::clearBorderColour);
    top->addWidget(m_border);

    m_background = new QGroupBox(QStringLiteral("Background"), this);
    auto *bg = new QGridLayout(m_background);
    tighten(bg);
    bg->addWidget(fieldLabel(QStringLiteral("Image"), m_background), 0, 0);
    m_imageField = new QLineEdit(m_background);
    m_imageField->setObjectName(QStringLiteral("backgroundFileFeild"));
    m_imageField->setReadOnly(true);
    bg->addWidget(m_imageField, 0, 1, 1, 2);
    auto *imageButtons = new QHBoxLayout;
    QPushButton *browse = smallButton(QStringLiteral("Browse"), "backgroundBrowse", m_background);
    m_imageClear = smallButton(QStringLiteral("Clear"), "backgroundImageClear", m_background);
    m_imageClear->setEnabled(false);
    imageButtons->addWidget(browse);
    imageButtons->addWidget(m_imageClear);
    bg->addLayout(imageButtons, 1, 1, 1, 2);
    bg->addWidget(fieldLabel(QStringLiteral("Color"), m_background), 2, 0);
    auto *bgColour = new QHBoxLayout;
    m_backgroundSwatch = new ColourSwatch(QColor(), m_background);
    m_backgroundSwatch->setObjectName(QStringLiteral("bgColorBox"));
    QPushButton *bgChange = smallButton(QStringLiteral("Change"), "bgColorChange", m_background);
    QPushButton *bgClear = smallButton(QStringLiteral("Clear"), "bgColorClear", m_background);
    bgColour->addWidget(m_backgroundSwatch);
    bgColour->addWidget(bgChange);
    bgColour->addWidget(bgClear);
    bg->addLayout(bgColour, 2, 1, 1, 2);
    bg->addWidget(fieldLabel(QStringLiteral("Hex"), m_background), 3, 0);
    m_hexField = new QLineEdit(m_background);
    m_hexField->setObjectName(QStringLiteral("bgHexField"));
    m_hexField->setFixedWidth(60);
    bg->addWidget(m_hexField, 3, 1);
    m_transparent = new QCheckBox(QStringLiteral("Transparent"), m_background);
    m_transparent->setObjectName(QStringLiteral("frameTransparent"));
    bg->addWidget(m_transparent, 4, 1, 1, 2);
    connect(browse, &QPushButton::clicked, this, &FramePanel::browseImage);
    connect(m_imageClear, &QPushButton::clicked, this, &FramePanel::clearImage);
    connect(bgChange, &QPushButton::clicked, this, [this] { changeColour(false); });
    connect(bgClear, &QPushButton::clicked, this, &FramePanel::clearBackgroundColour);
    connect(m_hexField, &QLineEdit::textChanged, this, &FramePanel::handleHexChanged);
    connect(m_transparent, &QCheckBox::toggled, this, &FramePanel::handleTransparentToggled);
    top->addWidget(m_background);

    m_visible = new QCheckBox(QStringLiteral("Frame is visible"), this);
    m_visible->setObjectName(QStringLiteral("frameVisible"));
    connect(m_visible, &QCheckBox::toggled, this, &FramePanel::handleVisibleToggled);
    top->addWidget(m_visible);
    top->addStretch();
}

void FramePanel::place()
{
    if (!m_textPanel)
        return;
    const QRect text = m_textPanel->frameGeometry();
    resize(m_textPanel->width(), height());
    move(text.left(), text.top() + text.height());
}

QString FramePanel::selectedId() const
{
    return m_host.editorState().selectedId;
}

void FramePanel::record(const QString &action, const QVariant &first, const QVariant &second)
{
    m_history.recordAction(action, selectedId(), first, second);
}

void FramePanel::setFieldQuietly(QLineEdit *field, const QString &text)
{
    const QSignalBlocker quiet(field);
    field->setText(text);
}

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
    showFieldText(m_fields[FrameField::Left], v.left);
    showFieldText(m_fields[FrameField::Top], v.top);
    showFieldText(m_fields[FrameField::Height], v.height);
    showFieldText(m_fields[FrameField::Width], v.width);
    showFieldText(m_hexField, v.hexText);
    m_backgroundSwatch->setColour(v.backgroundColour);
    m_borderSwatch->setColour(v.borderColour);
    showFieldText(m_fields[FrameField::BorderWidth], v.borderWidth);
    showFieldText(m_fields[FrameField::Padding], v.padding);
    showFieldText(m_fields[FrameField::Order], v.order);
    if (v.enableImageClear)
        m_imageClear->setEnabled(true);
    m_imageField->setText(v.imageText);
    m_transparent->setChecked(v.transparent);
}

void FramePanel::setFrameControlsLocked(bool locked)
{
    for (QWidget *w : {static_cast<QWidget *>(m_position), static_cast<QWidget *>(m_dimensions),
                       static_cast<QWidget *>(m_border), static_cast<QWidget *>(m_visible)})
        w->setEnabled(!locked);
}

void FramePanel::handleFieldChanged(FrameField f)
{
    const QString id = selectedId();
    if (m_subdued || id.isEmpty())
        return;
    guarded([&] {
        browser::Document &doc = m_host.document();
        const browser::Element frame = doc.element(id);
        const browser::Element outline = doc.element(elementIds::editFrame);
        QLineEdit *edit = m_fields.value(f);

        // 1. The values about to be overwritten.
        switch (f) {
        case FrameField::Left:
        case FrameField::Top: {
            const QStringList old = readStyles(doc, id, {QStringLiteral("left"), QStringLiteral("top")});
            record(undoActions::move, old.value(0), old.value(1));
            break;
        }
        case FrameField::Width:
        case FrameField::Height: {
            const QStringList old = readStyles(doc, id, {QStringLiteral("width"), QStringLiteral("height")});
            record(undoActions::dimensions, old.value(0), old.value(1));
            break;
        }
        case FrameField::BorderWidth:
            record(undoActions::borderWidth, frame.style(QStringLiteral("borderWidth")), noSecondValue());
            break;
        case FrameField::Padding:
            record(undoActions::padding, frame.style(QStringLiteral("padding")), noSecondValue());
            break;
        case FrameField::Order:
            record(undoActions::zOrder, frame.style(QStringLiteral("zIndex")), noSecondValue());
            break;
        }

        // 2. The text's check. A field still being typed in keeps what was
        // typed; it shows the replacement once the typing is complete.
        const FieldCheck check = checkFieldText(f, edit->text());
        if (check.replacement && !beingTyped(edit))
            setFieldQuietly(edit, *check.replacement);
        const QVariant value = check.value;

        // 3, 4. The outline first, then the frame.
        switch (f) {
        case FrameField::Left:
            outline.setStyle(QStringLiteral("left"), value);
            frame.setStyle(QStringLiteral("left"), value);
            break;
        case FrameField::Top:
            outline.setStyle(QStringLiteral("top"), value);
            frame.setStyle(QStringLiteral("top"), value);
            break;
        case FrameField::Width:
            if (isViewerFrame(id)) {
                const int height = viewerHeightForWidth(check.value);
                setFieldQuietly(m_fields[FrameField::Height], QString::number(height));
                outline.setStyle(QStringLiteral("height"), height);
                frame.setStyle(QStringLiteral("height"), height);
            }
            outline.setStyle(QStringLiteral("width"), value);
            frame.setStyle(QStringLiteral("width"), value);
            break;
        case FrameField::Height:
            if (isViewerFrame(id)) {
                // The width governs: the typed height gives way to the derived one.
                const double width = checkFieldText(FrameField::Width, m_fields[FrameField::Width]->text()).value;
                const int height = viewerHeightForWidth(width);
                if (!beingTyped(edit))
                    setFieldQuietly(edit, QString::number(height));
                outline.setStyles({{QStringLiteral("width"), width}, {QStringLiteral("height"), height}});
                frame.setStyles({{QStringLiteral("width"), width}, {QStringLiteral("height"), height}});
            } else {
                outline.setStyle(QStringLiteral("height"), value);
                frame.setStyle(QStringLiteral("height"), value);
            }
            break;
        case FrameField::BorderWidth: {
            const BorderStyle border = borderFor(check.value);
            frame.setStyles({{QStringLiteral("borderStyle"), border.style},
                             {QStringLiteral("borderWidth"), border.width}});
            break;
        }
        case FrameField::Padding:
            frame.setStyle(QStringLiteral("padding"), value);
            break;
        case FrameField::Order:
            frame.setStyle(QStringLiteral("zIndex"), int(check.value));
            break;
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
    if (const std::optional<QString> next = arrowStep(f, edit->text(), up))
        edit->setText(*next);
}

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
        const browser::Element frame = m_host.document().element(id);
        record(undoActions::zOrder, frame.style(QStringLiteral("zIndex")), noSecondValue());
        TemplateDocument model(m_host.document(), m_host.editorState(), m_host.programFolder());
        frame.setStyle(QStringLiteral("zIndex"), model.highestFrameOrder() + 1);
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
        const browser::Element frame = m_host.document().element(id);
        record(undoActions::zOrder, frame.style(QStringLiteral("zIndex")), noSecondValue());
        frame.setStyle(QStringLiteral("zIndex"), 0);
        m_host.displayProperties();
    });
}

void FramePanel::changeColour(bool border)
{
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    const QString style = border ? QStringLiteral("borderColor") : QStringLiteral("backgroundColor");
    ColourSwatch *swatch = border ? m_borderSwatch : m_backgroundSwatch;
    guarded([&] {
        const browser::Element frame = m_host.document().element(id);
        record(border ? undoActions::borderColor : undoActions::backgroundColor, frame.style(style),
               noSecondValue());
        const std::optional<QColor> chosen = m_host.dialogs().chooseColour(swatch->colour().value_or(Qt::white));
        if (!chosen)
            return;
        swatch->setColour(*chosen);
        frame.setStyle(style, colourText(*chosen));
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
        const browser::Element frame = m_host.document().element(id);
        record(undoActions::borderColor, frame.style(QStringLiteral("borderColor")), noSecondValue());
        frame.setStyle(QStringLiteral("borderColor"), QString());
        m_host.displayProperties();
    });
}

void FramePanel::clearBackgroundColour()
{
    m_backgroundSwatch->setColour(std::nullopt);
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    guarded([&] { m_host.document().element(id).setStyle(QStringLiteral("backgroundColor"), QString()); });
}

void FramePanel::handleHexChanged()
{
    const QString id = selectedId();
    if (m_subdued || id.isEmpty())
        return;
    guarded([&] {
        const browser::Element frame = m_host.document().element(id);
        record(undoActions::backgroundColor, frame.style(QStringLiteral("backgroundColor")), noSecondValue());
        const std::optional<QString> colour = hexFieldColour(m_hexField->text());
        if (!colour)
            return;
        frame.setStyle(QStringLiteral("backgroundColor"), *colour);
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
    if (!reader.canRead()) {
        m_host.dialogs().showMessage(imageError);
        return;
    }
    try {
        const browser::Element frame = m_host.document().element(id);
        record(undoActions::backgroundImage, frame.style(QStringLiteral("backgroundImage")), noSecondValue());
        m_imageField->setText(path);
        m_imageClear->setEnabled(true);
        frame.setStyle(QStringLiteral("backgroundImage"), QStringLiteral("url(") + pageFileUrl(path) + QLatin1Char(')'));
        showNotTransparent();
    } catch (const browser::DocumentError &) {
        m_host.dialogs().showMessage(imageError);
    }
}

void FramePanel::clearImage()
{
    m_imageField->clear();
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    guarded([&] { m_host.document().element(id).setStyle(QStringLiteral("backgroundImage"), QString()); });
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
        const QStringList old =
            readStyles(m_host.document(), id, {QStringLiteral("backgroundColor"), QStringLiteral("backgroundImage")});
        record(undoActions::transparency, old.value(0), old.value(1));
        clearImage();
        if (checked) {
            clearBackgroundColour();
            m_imageField->clear();
            m_imageClear->setEnabled(false);
        } else {
            m_imageField->clear();
            m_host.document().element(id).setStyle(QStringLiteral("backgroundImage"), QString());
        }
    });
}

void FramePanel::handleVisibleToggled(bool checked)
{
    const QString id = selectedId();
    if (m_subdued || id.isEmpty())
        return;
    guarded([&] {
        const browser::Element frame = m_host.document().element(id);
        record(undoActions::visibility, frame.style(QStringLiteral("visibility")), noSecondValue());
        frame.setStyle(QStringLiteral("visibility"), checked ? QStringLiteral("visible") : QStringLiteral("hidden"));
    });
}

} // namespace lmf::editor
