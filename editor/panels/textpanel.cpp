#include "textpanel.h"

#include "dialogservice.h"
#include "document.h"
#include "editorstate.h"
#include "generalfunctions.h"
#include "panelhost.h"
#include "panelwidgets.h"
#include "styleaccess.h"
#include "templatedocument.h"
#include "templatemodel.h"
#include "undohistory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lmf::editor {

using namespace panelRules;

namespace {

const QString thumbnailsFrameId = QStringLiteral("frame#Thumbnails_Frame");

QLabel *rowLabel(const QString &text, QWidget *parent)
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
    return button;
}

// Four short lines aligned as the button's alignment, on white.
QIcon alignmentPicture(int index)
{
    QPixmap picture(12, 12);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    const int widths[] = {10, 6, 10, 6};
    for (int line = 0; line < 4; ++line) {
        const int y = 2 + 2 * line;
        int w = widths[line];
        int x = 1;
        if (index == 3)
            w = 10; // justify: every line full
        else if (index == 1)
            x = 11 - w; // right
        else if (index == 2)
            x = 1 + (10 - w) / 2; // centre
        painter.drawLine(x, y, x + w - 1, y);
    }
    painter.end();
    // White is the picture's transparent colour.
    picture.setMask(picture.createMaskFromColor(Qt::white));
    return QIcon(picture);
}

} // namespace

TextPanel::TextPanel(PanelHost &host, UndoHistory &history, QWidget *owner)
    : ToolPanel(host, history, owner)
{
    setObjectName(QStringLiteral("textEditDialog"));
    setWindowTitle(QStringLiteral("Font"));
    build();
    watchKeys();
}

void TextPanel::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 3, 3, 3);
    auto *group = new QGroupBox(QStringLiteral("Font Properties"), this);
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(3);

    m_fontList = new QComboBox(group);
    m_fontList->setObjectName(QStringLiteral("fontList"));
    m_fontList->setEditable(true);
    m_fontList->setInsertPolicy(QComboBox::NoInsert);
    m_fontList->addItems(fontListEntries());
    grid->addWidget(rowLabel(QStringLiteral("Font"), group), 0, 0);
    grid->addWidget(m_fontList, 0, 1, 1, 3);

    m_styleList = new QComboBox(group);
    m_styleList->setObjectName(QStringLiteral("styleChanger"));
    m_styleList->addItems(styleListEntries());
    grid->addWidget(rowLabel(QStringLiteral("Style"), group), 1, 0);
    grid->addWidget(m_styleList, 1, 1, 1, 3);

    m_colourSwatch = new ColourSwatch(Qt::darkGray, group);
    m_colourSwatch->setObjectName(QStringLiteral("fontColorBox"));
    QPushButton *colourChange = smallButton(QStringLiteral("Change"), "textColorDisplay", group);
    QPushButton *colourClear = smallButton(QStringLiteral("Clear"), "removeFontColor", group);
    grid->addWidget(rowLabel(QStringLiteral("Color"), group), 2, 0);
    grid->addWidget(m_colourSwatch, 2, 1);
    grid->addWidget(colourChange, 2, 2);
    grid->addWidget(colourClear, 2, 3);

    m_sizeList = new QComboBox(group);
    m_sizeList->setObjectName(QStringLiteral("textSizeField"));
    m_sizeList->setEditable(true);
    m_sizeList->setInsertPolicy(QComboBox::NoInsert);
    m_sizeList->addItems(sizeListEntries());
    m_sizeList->setCurrentIndex(-1);
    m_sizeList->setFixedWidth(40);
    QPushButton *sizeClear = smallButton(QStringLiteral("Clear"), "textSizeFieldClear", group);
    grid->addWidget(rowLabel(QStringLiteral("Size"), group), 3, 0);
    grid->addWidget(m_sizeList, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pixels"), group), 3, 2);
    grid->addWidget(sizeClear, 3, 3);

    auto *alignRow = new QHBoxLayout;
    alignRow->setSpacing(1);
    for (int index : {0, 2, 1, 3}) {
        auto *button = new QToolButton(group);
        button->setObjectName(QStringLiteral("justify"));
        button->setProperty("index", index);
        button->setIcon(alignmentPicture(index));
        button->setFixedSize(17, 17);
        m_justify[index] = button;
        alignRow->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, index] { align(index); });
    }
    m_alignLabel = new QLabel(QStringLiteral("Left"), group);
    m_alignLabel->setObjectName(QStringLiteral("textAlign"));
    alignRow->addWidget(m_alignLabel);
    alignRow->addStretch();
    grid->addWidget(rowLabel(QStringLiteral("Align"), group), 4, 0);
    grid->addLayout(alignRow, 4, 1, 1, 3);

    m_underline = new QCheckBox(QStringLiteral("Underlined"), group);
    m_underline->setObjectName(QStringLiteral("textUnderLine"));
    m_underline->setLayoutDirection(Qt::RightToLeft); // the box right of its caption
    grid->addWidget(m_underline, 5, 0, 1, 4, Qt::AlignLeft);
    outer->addWidget(group);

    // Controls this design never shows: the inner-markup preview and "Fix Quirk".
    m_innerHtmlGroup = new QGroupBox(QStringLiteral("Inner HTML"), this);
    auto *inner = new QVBoxLayout(m_innerHtmlGroup);
    m_previewText = new QPlainTextEdit(m_innerHtmlGroup);
    m_previewText->setObjectName(QStringLiteral("previewText"));
    m_previewText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *note = new QLabel(QStringLiteral("The inner HTML for this element is defined elsewhere."), m_innerHtmlGroup);
    QPalette grey = note->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    note->setPalette(grey);
    inner->addWidget(m_previewText);
    inner->addWidget(note);
    m_innerHtmlGroup->hide();
    auto *fixQuirkButton = smallButton(QStringLiteral("Fix Quirk"), "fixQuirk", this);
    fixQuirkButton->hide();

    connect(m_fontList, &QComboBox::activated, this, &TextPanel::fontChosen);
    connect(m_styleList, &QComboBox::activated, this, &TextPanel::styleChosen);
    connect(m_sizeList, &QComboBox::activated, this, [this] { sizeChosen(); });
    connect(sizeClear, &QPushButton::clicked, this, &TextPanel::clearSize);
    connect(colourChange, &QPushButton::clicked, this, &TextPanel::changeColour);
    connect(colourClear, &QPushButton::clicked, this, &TextPanel::clearColour);
    connect(m_underline, &QCheckBox::toggled, this, &TextPanel::underlineToggled);
    connect(m_previewText, &QPlainTextEdit::textChanged, this, &TextPanel::previewChanged);
    connect(fixQuirkButton, &QPushButton::clicked, this, &TextPanel::fixQuirk);

    setFixedSize(generalFunctions::twipsToPixelsX(2580), generalFunctions::twipsToPixelsY(2430));
}

void TextPanel::place()
{
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    const QRect main = owner->frameGeometry();
    move(main.left() + main.width() - frameGeometry().width(),
         main.top() + generalFunctions::twipsToPixelsY(750));
}

QString TextPanel::selectedId() const
{
    return m_host.editorState().selectedId;
}

void TextPanel::record(const QString &action, const QString &style, const QVariant &second)
{
    const QString id = selectedId();
    const browser::Element element = m_host.document().element(id);
    m_history.recordAction(action, id, element.style(style),
                           second.isValid() ? QVariant(element.style(second.toString())) : noSecondValue());
}

void TextPanel::fill(const PanelFill &v)
{
    m_sizeList->setEditText(v.fontSize);
    m_previewText->setPlainText(v.innerHtml);
    m_alignLabel->setText(v.alignLabel);
    m_colourSwatch->setColour(v.textColour);
    if (v.fontEntry >= 0)
        m_fontList->setCurrentIndex(v.fontEntry);
    m_styleList->setCurrentIndex(v.styleEntry);
    m_underline->setChecked(v.underlined);
}

void TextPanel::setPreviewHidden(bool hidden)
{
    m_previewText->setVisible(!hidden);
}

void TextPanel::commonEnding()
{
    if (selectedId().toLower() == QLatin1String("frame#thumbnails_frame"))
        applyThumbSpecials();
}

void TextPanel::fontChosen(int index)
{
    if (m_subdued || selectedId().isEmpty())
        return;
    guarded([&] {
        record(undoActions::font, QStringLiteral("fontFamily"));
        m_host.document().element(selectedId()).setStyle(QStringLiteral("fontFamily"), m_fontList->itemText(index));
        commonEnding();
    });
}

void TextPanel::styleChosen(int index)
{
    if (m_subdued || selectedId().isEmpty())
        return;
    guarded([&] {
        record(undoActions::fontStyle, QStringLiteral("fontWeight"), QStringLiteral("fontStyle"));
        const QString chosen = m_styleList->itemText(index).toLower();
        m_host.document().element(selectedId()).setStyles(
            {{QStringLiteral("fontWeight"),
              chosen.contains(QLatin1String("bold")) ? QStringLiteral("bold") : QStringLiteral("normal")},
             {QStringLiteral("fontStyle"),
              chosen.contains(QLatin1String("italic")) ? QStringLiteral("italic") : QStringLiteral("normal")}});
        commonEnding();
    });
}

void TextPanel::sizeChosen()
{
    if (m_subdued || selectedId().isEmpty())
        return;
    guarded([&] {
        record(undoActions::fontSize, QStringLiteral("fontSize"));
        const browser::Element element = m_host.document().element(selectedId());
        const QString text = m_sizeList->currentText();
        if (isNumber(text) && text.toDouble() > 0) {
            if (text.toDouble() >= 100)
                return; // ignored once its entry is recorded
            element.setStyle(QStringLiteral("fontSize"), roundHalfEven(text.toDouble()));
            commonEnding();
        } else {
            element.setStyle(QStringLiteral("fontSize"), QString());
        }
    });
}

void TextPanel::clearSize()
{
    if (selectedId().isEmpty())
        return;
    guarded([&] {
        record(undoActions::fontSize, QStringLiteral("fontSize"));
        m_sizeList->setEditText(QString());
        sizeChosen();
        applyThumbSpecials();
    });
}

void TextPanel::changeColour()
{
    if (m_subdued || selectedId().isEmpty())
        return;
    // Any failure ends the command without a message.
    try {
        record(undoActions::fontColor, QStringLiteral("color"));
        const std::optional<QColor> chosen = m_host.dialogs().chooseColour(m_colourSwatch->colour().value_or(Qt::black));
        if (!chosen)
            return;
        m_colourSwatch->setColour(*chosen);
        m_host.document().element(selectedId()).setStyle(QStringLiteral("color"), colourText(*chosen));
        commonEnding();
    } catch (const browser::DocumentError &) {
    }
}

void TextPanel::clearColour()
{
    if (selectedId().isEmpty())
        return;
    guarded([&] {
        record(undoActions::fontColor, QStringLiteral("color"));
        m_host.document().element(selectedId()).setStyle(QStringLiteral("color"), QString());
        m_host.displayProperties();
        commonEnding();
    });
}

void TextPanel::align(int index)
{
    static const char *const labels[] = {"Left", "Right", "Center", "Justify"};
    static const char *const values[] = {"left", "right", "center", "justify"};
    if (selectedId().isEmpty() || index < 0 || index > 3)
        return;
    guarded([&] {
        record(undoActions::align, QStringLiteral("textAlign"));
        m_alignLabel->setText(QLatin1String(labels[index]));
        m_host.document().element(selectedId()).setStyle(QStringLiteral("textAlign"), QLatin1String(values[index]));
        commonEnding();
    });
}

void TextPanel::underlineToggled(bool checked)
{
    if (m_subdued || selectedId().isEmpty())
        return;
    guarded([&] {
        record(undoActions::underline, QStringLiteral("textDecoration"));
        m_host.document().element(selectedId()).setStyle(QStringLiteral("textDecoration"),
                                                          checked ? QStringLiteral("underline") : QString());
        commonEnding();
    });
}

void TextPanel::previewChanged()
{
    if (m_subdued || selectedId().isEmpty())
        return;
    guarded([&] { m_host.document().element(selectedId()).setInnerHTML(m_previewText->toPlainText()); });
}

void TextPanel::fixQuirk()
{
    guarded([&] { TemplateDocument(m_host.document(), m_host.editorState(), m_host.programFolder()).fixQuirk(); });
}

void TextPanel::applyThumbSpecials()
{
    guarded([&] { editor::applyThumbSpecials(m_host.document()); });
}

void applyThumbSpecials(browser::Document &document)
{
    if (!document.element(thumbnailsFrameId).exists())
        return;
    const QStringList names = {QStringLiteral("fontFamily"), QStringLiteral("fontWeight"), QStringLiteral("fontStyle"),
                               QStringLiteral("color"), QStringLiteral("fontSize"), QStringLiteral("textDecoration"),
                               QStringLiteral("textAlign")};
    const QStringList values = readStyles(document, thumbnailsFrameId, names);
    const browser::Element tab = document.element(elementIds::thumbnailsTable);
    if (tab.exists())
        tab.setStyle(names.at(0), values.at(0));
    StyleWrites descriptions;
    for (int i = 1; i < names.size(); ++i)
        descriptions.append({names.at(i), values.at(i)});
    for (const QString &id : {elementIds::stillDesc, elementIds::objDesc, elementIds::panoDesc, elementIds::aniDesc,
                              elementIds::planDesc}) {
        const browser::Element description = document.element(id);
        if (description.exists())
            description.setStyles(descriptions);
    }
}

} // namespace lmf::editor
