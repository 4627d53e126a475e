/*
 * Applies template-wide changes to the page's frames, working through the browser document. Bulk
 * reads take one snapshot of ids and styles, and changes are then written element by element.
 * Style texts are turned into numbers by leadingValue(), which both the stacking order and the
 * size correction rely on. Button frames are found by words in their ids, so renaming a frame can
 * stop it from being filled.
 */
#include "templatedocument.h"

#include "document.h"
#include "editorstate.h"
#include "htmlstrings.h"
#include "templatemodel.h"

#include <QRegularExpression>

namespace lmf::editor {

double leadingValue(const QString &text)
{
    // Accepts a sign and a fraction and ignores what follows: "12.5px" gives 12.5 and ".5em" gives
    // 0.5. Text without a leading number, such as "auto" or an empty style, counts as 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

bool TemplateDocument::checkFrameExists(const QString &id)
{
    return m_document.hasExactId(id);
}

int TemplateDocument::highestFrameOrder()
{
    // Starting from 0 means that frames with a negative or non-numeric order do not lower the
    // result.
    int highest = 0;
    for (const browser::ElementSnapshot &frame : m_document.snapshot({QStringLiteral("zIndex")}, kFrameIdPrefix))
        highest = std::max(highest, int(leadingValue(frame.styles.value(0))));
    return highest;
}

void TemplateDocument::raiseEditOutline()
{
    // One above the top frame: with orders 2 and 7 the outline gets 8, and with no frames it gets
    // 1. The value is not kept up to date, so this has to run again after a frame is raised.
    m_document.element(elementIds::editFrame).setStyle(QStringLiteral("zIndex"), highestFrameOrder() + 1);
}

QString TemplateDocument::findElementByWords(const QString &first, const QString &second)
{
    return lastIdWithWords(m_document.ids(), first, second);
}

// Matches substrings regardless of case and in either order. The last matching id wins, and no
// match gives an empty string. Passing the same word twice, as the "action" and "thumb" rules do,
// searches for that word alone.
QString lastIdWithWords(const QStringList &ids, const QString &first, const QString &second)
{
    const QString a = first.toLower();
    const QString b = second.toLower();
    QString found;
    for (const QString &id : ids) {
        const QString lower = id.toLower();
        if (lower.contains(a) && lower.contains(b))
            found = id;
    }
    return found;
}

void TemplateDocument::refreshButtonFrames()
{
    using namespace htmlStrings;
    struct Rule
    {
        const char *first;
        const char *second;
        QString (*content)(const QString &, const QString &);
    };
    static const Rule rules[] = {
        {"view", "control", viewerToolbar},
        {"action", "action", pageLinkButton},
        {"function", "button", functionButtons},
        {"thumb", "thumb", thumbnailsTable},
    };
    // One walk of the ids serves all four searches.
    const QStringList ids = m_document.ids();
    // Rules run in table order, so if one id satisfies two of them, the later content replaces the
    // earlier.
    for (const Rule &rule : rules) {
        const QString id = lastIdWithWords(ids, QLatin1String(rule.first), QLatin1String(rule.second));
        if (!id.isEmpty())
            m_document.element(id).setInnerHTML(rule.content(m_programFolder, m_state.buttonLibrary));
    }
}

void TemplateDocument::fillSampleText()
{
    for (const QString &id : {QStringLiteral("frame#General_Text"), QStringLiteral("frame#Detailed_Image_Text")}) {
        const browser::Element frame = m_document.element(id);
        // The sample is added after the existing content, so each further call adds another copy.
        if (frame.exists())
            frame.setInnerHTML(frame.innerHTML() + htmlStrings::sampleText());
    }
}

// Shrinks frames by their padding and border, which the standard CSS box model adds outside width
// and height. A 200 by 100 frame with 5px padding and a 1px border becomes 190 by 90, then 188 by
// 88. Padding and border themselves stay, so a second run would shrink the frame again.
void TemplateDocument::fixQuirk()
{
    const QList<browser::ElementSnapshot> frames = m_document.snapshot(
        {QStringLiteral("padding"), QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("border")},
        kFrameIdPrefix);
    for (const browser::ElementSnapshot &frame : frames) {
        try {
            double width = leadingValue(frame.styles.at(1));
            double height = leadingValue(frame.styles.at(2));
            QList<QPair<QString, QVariant>> writes;

            const double padding = leadingValue(frame.styles.at(0));
            if (padding > 0) {
                const double w = width - 2 * padding;
                const double h = height - 2 * padding;
                // Both sizes must stay positive or neither changes. This also leaves alone frames
                // whose width or height has no number, since those count as 0.
                if (w > 0 && h > 0) {
                    width = w;
                    height = h;
                    writes = {{QStringLiteral("width"), htmlStrings::numberText(w) + QStringLiteral("px")},
                              {QStringLiteral("height"), htmlStrings::numberText(h) + QStringLiteral("px")}};
                }
            }

            double border = 0;
            // The width may stand anywhere in the border text: "solid 2px red" gives 2. If several
            // parts contain "px", the last one counts.
            for (const QString &part : frame.styles.at(3).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (part.toLower().contains(QLatin1String("px")))
                    border = leadingValue(part);
            }
            if (border > 0) {
                const double w = width - 2 * border;
                const double h = height - 2 * border;
                if (w > 0 && h > 0) {
                    // Bare numbers, which the document takes as pixels.
                    writes.append({QStringLiteral("width"), htmlStrings::numberText(w)});
                    writes.append({QStringLiteral("height"), htmlStrings::numberText(h)});
                }
            }
            if (!writes.isEmpty())
                m_document.element(frame.id).setStyles(writes);
        } catch (const browser::DocumentError &) {
            // One frame that cannot be changed does not stop the others.
        }
    }
}

} // namespace lmf::editor
