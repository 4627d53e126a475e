/*
 * Joins the text panel and the frame panel into one object for the main window and the undo code.
 * A fill reads the selected element's styles and markup once, turns them into one set of values
 * and hands these to the frame panel, then to the text panel, with both subdued meanwhile.
 * Keyboard steps and button presses go straight to the frame panel. After an undo, either the
 * controls that show the undone styles are read again from the document, or both panels are
 * refilled through the host.
 */
#include "propertypanels.h"

#include "document.h"
#include "editorstate.h"
#include "framepanel.h"
#include "htmlstrings.h"
#include "panelhost.h"
#include "panelrules.h"
#include "panelwidgets.h"
#include "styleaccess.h"
#include "templatedocument.h"
#include "textpanel.h"

#include <QCheckBox>
#include <QLineEdit>

namespace lmf::editor {

using namespace panelRules;

PropertyPanels::PropertyPanels(PanelHost &host, UndoHistory &history, QWidget *owner)
    : m_host(host), m_text(new TextPanel(host, history, owner)), m_frame(new FramePanel(host, history, owner)),
      m_ownsPanels(owner == nullptr)
{
    // The panels are linked only here because the first is built before the second exists.
    m_frame->setTextPanel(m_text);
    m_text->setFramePanel(m_frame);
}

PropertyPanels::~PropertyPanels()
{
    // With an owner, its widget tree deletes the panels. Without one this is their only end; a
    // QPointer turns null if its panel has already gone, and deleting null does nothing.
    if (m_ownsPanels) {
        delete m_frame;
        delete m_text;
    }
}

void PropertyPanels::showPanels()
{
    m_text->show();
    m_frame->show();
}

void PropertyPanels::displayProperties()
{
    // The text panel's flag stands for both and is put back on both at the end, so a fill made
    // while they are subdued does not wake them.
    const bool previous = m_text->subdued();
    setSubdued(true);
    try {
        const StylesAndMarkup read =
            readStylesAndMarkup(m_host.document(), m_host.editorState().selectedId, panelFillStyleNames());
        const PanelFill values = panelFill(read.styles, read.innerHtml);
        m_frame->fill(values, m_host.editorState().selectedId);
        m_text->fill(values);
    } catch (const browser::DocumentError &error) {
        // A document error is printed and stops here, so the flags are still put back below.
        m_host.printout(error.message());
    }
    setSubdued(previous);
}

void PropertyPanels::setSubdued(bool subdued)
{
    m_frame->setSubdued(subdued);
    m_text->setSubdued(subdued);
}

void PropertyPanels::stepLeft(int delta)
{
    m_frame->stepField(FrameField::Left, delta);
}

void PropertyPanels::stepTop(int delta)
{
    m_frame->stepField(FrameField::Top, delta);
}

void PropertyPanels::stepOrder(int delta)
{
    m_frame->stepField(FrameField::Order, delta);
}

void PropertyPanels::pressFront()
{
    m_frame->bringToFront();
}

void PropertyPanels::pressBack()
{
    m_frame->sendToBack();
}

void PropertyPanels::applyThumbSpecials()
{
    m_text->applyThumbSpecials();
}

void PropertyPanels::setFramePanelSubdued(bool subdued)
{
    m_frame->setSubdued(subdued);
}

void PropertyPanels::setFrameControlsLocked(bool locked)
{
    m_frame->setFrameControlsLocked(locked);
    m_text->setPreviewHidden(locked);
}

void PropertyPanels::uncheckFrameVisible()
{
    m_frame->visibleBox()->setChecked(false);
}

void PropertyPanels::showUndone(UndoRefresh refresh)
{
    if (refresh == UndoRefresh::Nothing)
        return;
    // The undone values replace whatever was being typed.
    m_frame->forgetTyping();
    if (refresh == UndoRefresh::BothPanels) {
        // Goes through the host, not this class's own displayProperties(), so that whatever the
        // host does around a refill happens too.
        m_host.displayProperties();
        return;
    }
    const QString id = m_host.editorState().selectedId;
    const browser::Element element = m_host.document().element(id);
    // Styles carry units and the fields do not: for "44px" the field shows 44.
    auto number = [&](const char *style) { return htmlStrings::numberText(leadingValue(element.style(QLatin1String(style)))); };
    auto setField = [&](FrameField f, const QString &text) { m_frame->showFieldText(m_frame->field(f), text); };
    switch (refresh) {
    case UndoRefresh::Dimensions:
        setField(FrameField::Width, number("width"));
        setField(FrameField::Height, number("height"));
        break;
    case UndoRefresh::Position:
        setField(FrameField::Left, number("left"));
        setField(FrameField::Top, number("top"));
        break;
    case UndoRefresh::BorderWidth:
        setField(FrameField::BorderWidth, number("borderWidth"));
        break;
    case UndoRefresh::BackgroundImage:
        m_frame->imageField()->setText(imageFieldText(element.style(QStringLiteral("backgroundImage"))));
        break;
    case UndoRefresh::BorderColour:
        m_frame->borderSwatch()->setColour(swatchColour(element.style(QStringLiteral("borderColor"))));
        break;
    case UndoRefresh::BackgroundColour:
        // The swatch and the hex field name the same colour.
        m_frame->backgroundSwatch()->setColour(swatchColour(element.style(QStringLiteral("backgroundColor"))));
        m_frame->showFieldText(m_frame->hexField(), element.style(QStringLiteral("backgroundColor")));
        break;
    case UndoRefresh::Transparency:
        // Ticking the transparent box clears colour and image as one entry, so its undo has to
        // show both again and untick the box.
        m_frame->backgroundSwatch()->setColour(swatchColour(element.style(QStringLiteral("backgroundColor"))));
        m_frame->showFieldText(m_frame->hexField(), element.style(QStringLiteral("backgroundColor")));
        m_frame->imageField()->setText(imageFieldText(element.style(QStringLiteral("backgroundImage"))));
        m_frame->transparentBox()->setChecked(false);
        break;
    case UndoRefresh::Visibility:
        // Anything but "hidden" ticks the box, an empty style included.
        m_frame->visibleBox()->setChecked(element.style(QStringLiteral("visibility")) != QLatin1String("hidden"));
        break;
    case UndoRefresh::Order:
        // An order has no unit, so the style's text is shown as it stands.
        setField(FrameField::Order, element.style(QStringLiteral("zIndex")));
        break;
    case UndoRefresh::FontColour:
        m_text->colourSwatch()->setColour(swatchColour(element.style(QStringLiteral("color"))));
        break;
    // Both have returned above. Naming them instead of using a default lets a compiler warn when a
    // new UndoRefresh value has no case.
    case UndoRefresh::Nothing:
    case UndoRefresh::BothPanels:
        break;
    }
}

} // namespace lmf::editor
