/*
 * Builds the font panel from the rows of textRows and turns each use of its controls into a style
 * of the selected element. An edit typically runs inside guarded: it records the old value, writes
 * the new one, and ends with commonEnding, which passes the thumbnails frame's look on to its
 * inner elements. Data flows the other way through fill, which shows an element's values in the
 * controls. Since some controls signal program changes too, the subdued flag must be set during a
 * fill, or the shown values would be written back as edits.
 */
#include "textpanel.h"

#include "dialogservice.h"
#include "document.h"
#include "editorstate.h"
#include "generalfunctions.h"
#include "panelgrid.h"
#include "panelhost.h"
#include "panelplaces.h"
#include "panelwidgets.h"
#include "styleaccess.h"
#include "templatedocument.h"
#include "templatemodel.h"
#include "undohistory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lmf::editor {

using namespace panelRules;

namespace {

const QString thumbnailsFrameId = QStringLiteral("frame#Thumbnails_Frame");

// The result of rowNamed is dereferenced without a check, so pass only object names that textRows
// contains.
const PanelRow &row(const char *objectName)
{
    return *rowNamed(textRows(), QLatin1String(objectName));
}

} // namespace

// The order matters: watchKeys reaches only the controls that exist when it is called, so build
// has to run first.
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
    const BuiltRows built = buildRows(this, outer, textRows(), GridShape::Columns);
    m_fontList = built.get<QComboBox>(QStringLiteral("fontList"));
    m_styleList = built.get<QComboBox>(QStringLiteral("styleChanger"));
    m_sizeList = built.get<QComboBox>(QStringLiteral("textSizeField"));
    // No size is chosen until the first fill sets the edit text.
    m_sizeList->setCurrentIndex(-1);
    m_colourSwatch = built.get<ColourSwatch>(QStringLiteral("fontColorBox"));
    m_colourSwatch->setEmptyLook(Qt::darkGray); // dark grey until filled
    m_underline = built.get<QCheckBox>(QStringLiteral("textUnderLine"));
    m_alignLabel = built.get<QLabel>(QStringLiteral("textAlign"));
    for (QToolButton *button : built.alignButtons) {
        // The index comes from the button's property and not from its position in the list. It
        // must lie between 0 and 3, because m_justify has four places.
        const int index = button->property("index").toInt();
        m_justify[index] = button;
        connect(button, &QToolButton::clicked, this, [this, index] { align(index); });
    }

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
    auto *fixQuirkButton = new QPushButton(QStringLiteral("Fix Quirk"), this);
    fixQuirkButton->setObjectName(QStringLiteral("fixQuirk"));
    fixQuirkButton->setAutoDefault(false);
    fixQuirkButton->hide();

    // The activated signal comes only from a user's choice, so setting the lists in fill does not
    // reach these three handlers. The toggled and textChanged signals connected further down also
    // follow program changes, which is why their handlers depend on the subdued flag.
    connect(m_fontList, &QComboBox::activated, this, &TextPanel::fontChosen);
    connect(m_styleList, &QComboBox::activated, this, &TextPanel::styleChosen);
    // The index is dropped because sizeChosen reads the list's text, which can also be a size that
    // is not among the entries.
    connect(m_sizeList, &QComboBox::activated, this, [this] { sizeChosen(); });
    connect(built.get<QPushButton>(QStringLiteral("textSizeFieldClear")), &QPushButton::clicked, this,
            &TextPanel::clearSize);
    connect(built.get<QPushButton>(QStringLiteral("textColorDisplay")), &QPushButton::clicked, this,
            &TextPanel::changeColour);
    connect(built.get<QPushButton>(QStringLiteral("removeFontColor")), &QPushButton::clicked, this,
            &TextPanel::clearColour);
    connect(m_underline, &QCheckBox::toggled, this, &TextPanel::underlineToggled);
    connect(m_previewText, &QPlainTextEdit::textChanged, this, &TextPanel::previewChanged);
    connect(fixQuirkButton, &QPushButton::clicked, this, &TextPanel::fixQuirk);

    // The sizes are in twips, 1440 to the inch, so the panel is about 1.79 by 1.69 inches.
    setFixedSize(generalFunctions::twipsToPixelsX(2580), generalFunctions::twipsToPixelsY(2430));
}

void TextPanel::place()
{
    QWidget *owner = parentWidget();
    const std::optional<QRect> area = screenArea();
    if (!owner || !area)
        return;
    // Beside the window with room for the frame panel below it, by the
    // panels' placement rule: never over the window where the screen has room.
    const QSize frameSize = m_framePanel ? m_framePanel->frameGeometry().size() : QSize(0, 0);
    // A frame panel that was not set, or has since been destroyed, counts as size zero. The sizes
    // include the window frames, which fits move, as it also places a window by its outer corner.
    move(panelPlaces::firstPlaces(*area, owner->frameGeometry(), frameGeometry().size(), frameSize).text.topLeft());
}

// Setting the preview text and the underline box can emit their change signals at once, so the
// caller must have set the subdued flag before this call.
void TextPanel::fill(const PanelFill &v)
{
    m_sizeList->setEditText(v.fontSize);
    m_previewText->setPlainText(v.innerHtml);
    m_alignLabel->setText(v.alignLabel);
    m_colourSwatch->setColour(v.textColour);
    // A negative entry leaves the font list as it was, whereas the style entry is set as it comes,
    // so -1 there clears the choice.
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
    // The selected id is lowered first, so the thumbnails frame is recognised in whatever case its
    // id is written.
    if (selectedId().toLower() == QLatin1String("frame#thumbnails_frame"))
        applyThumbSpecials();
}

void TextPanel::fontChosen(int index)
{
    if (m_subdued || selectedId().isEmpty())
        return;
    guarded([&] {
        const PanelRow &font = row("fontList");
        // Record reads the old value from the element, so it must precede the write. If that read
        // throws, guarded reports it and nothing is written.
        record(font.undo);
        m_host.document().element(selectedId()).setStyle(font.style, m_fontList->itemText(index));
        commonEnding();
    });
}

void TextPanel::styleChosen(int index)
{
    if (m_subdued || selectedId().isEmpty())
        return;
    guarded([&] {
        const UndoKind &undo = row("styleChanger").undo;
        record(undo);
        // Both words are looked for separately: "Bold Italic" gives bold and italic, while a text
        // with neither word gives normal twice, which also takes back an earlier bold or italic.
        const QString chosen = m_styleList->itemText(index).toLower();
        // The weight and the slant, the two values the entry saves.
        m_host.document().element(selectedId()).setStyles(
            {{undo.first, chosen.contains(QLatin1String("bold")) ? QStringLiteral("bold") : QStringLiteral("normal")},
             {undo.second,
              chosen.contains(QLatin1String("italic")) ? QStringLiteral("italic") : QStringLiteral("normal")}});
        commonEnding();
    });
}

// Serves both a choice in the list and clearSize, and so takes no argument but judges the text now
// in the field.
void TextPanel::sizeChosen()
{
    if (m_subdued || selectedId().isEmpty())
        return;
    guarded([&] {
        const PanelRow &size = row("textSizeField");
        record(size.undo);
        const browser::Element element = m_host.document().element(selectedId());
        const SizeChoice choice = sizeChoice(m_sizeList->currentText());
        if (choice.kind == SizeChoice::Ignore)
            return; // ignored once its entry is recorded
        if (choice.kind == SizeChoice::Apply) {
            element.setStyle(size.style, choice.pixels);
            commonEnding();
        } else {
            // A text that is neither a size to apply nor one to ignore empties the style. This
            // path skips commonEnding, so the inner elements do not follow from here.
            element.setStyle(size.style, QString());
        }
    });
}

void TextPanel::clearSize()
{
    if (selectedId().isEmpty())
        return;
    guarded([&] {
        record(row("textSizeField").undo);
        m_sizeList->setEditText(QString());
        sizeChosen();
        // Called directly because sizeChosen reaches commonEnding only when it applies a size. It
        // still runs if sizeChosen met a document failure, since that is caught inside sizeChosen.
        applyThumbSpecials();
    });
}

void TextPanel::changeColour()
{
    if (m_subdued || selectedId().isEmpty())
        return;
    // Any failure ends the command without a message.
    try {
        const PanelRow &colour = row("fontColorBox");
        record(colour.undo);
        // The dialog starts from the colour on the swatch, or from black when the swatch has none.
        const std::optional<QColor> chosen = m_host.dialogs().chooseColour(m_colourSwatch->colour().value_or(Qt::black));
        if (!chosen)
            return;
        m_colourSwatch->setColour(*chosen);
        m_host.document().element(selectedId()).setStyle(colour.style, colourText(*chosen));
        commonEnding();
    } catch (const browser::DocumentError &) {
    }
}

void TextPanel::clearColour()
{
    if (selectedId().isEmpty())
        return;
    guarded([&] {
        const PanelRow &colour = row("fontColorBox");
        record(colour.undo);
        m_host.document().element(selectedId()).setStyle(colour.style, QString());
        // Nothing here sets the swatch after the style is emptied, so the properties are displayed
        // anew. In changeColour the chosen colour is known and goes to the swatch directly.
        m_host.displayProperties();
        commonEnding();
    });
}

// The range check protects the lookup in the row's entries. For index 2, centre, the button
// carrying index 2 supplies the label's caption and entry 2 supplies the style value.
void TextPanel::align(int index)
{
    const PanelRow &alignRow = row("textAlign");
    if (selectedId().isEmpty() || index < 0 || index >= alignRow.entries.size())
        return;
    guarded([&] {
        record(alignRow.undo);
        for (const RowButton &button : alignRow.buttons) {
            if (button.index == index)
                m_alignLabel->setText(button.caption);
        }
        m_host.document().element(selectedId()).setStyle(alignRow.style, alignRow.entries.at(index));
        commonEnding();
    });
}

void TextPanel::underlineToggled(bool checked)
{
    if (m_subdued || selectedId().isEmpty())
        return;
    guarded([&] {
        const PanelRow &underline = row("textUnderLine");
        record(underline.undo);
        // Unticking writes an empty value and not "none", which clears the element's own
        // decoration.
        m_host.document().element(selectedId()).setStyle(underline.style,
                                                          checked ? QStringLiteral("underline") : QString());
        commonEnding();
    });
}

// Runs at each change of the text and writes all of it as the element's markup. Unlike the style
// edits it records no undo entry.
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
    // The namespace is spelled out because the plain name would find this member, which takes no
    // document. The nested guarded reports a failure here, so the calling edit carries on.
    guarded([&] { editor::applyThumbSpecials(m_host.document()); });
}

void applyThumbSpecials(browser::Document &document)
{
    if (!document.element(thumbnailsFrameId).exists())
        return;
    const QStringList names = {QStringLiteral("fontFamily"), QStringLiteral("fontWeight"), QStringLiteral("fontStyle"),
                               QStringLiteral("color"), QStringLiteral("fontSize"), QStringLiteral("textDecoration"),
                               QStringLiteral("textAlign")};
    // Values and names are matched by position, so the order of names matters: place 0, the
    // family, goes to the tab element and places 1 to 6 go to the descriptions.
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
