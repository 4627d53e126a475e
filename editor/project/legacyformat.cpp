// The reader of the older project file generation: positions and sizes in
// twips, colours as system colour numbers, font sizes in points, visibility
// as a flag and the stacking order of all frames in one "!zorder:" line.
#include "projectfiles.h"

#include "document.h"
#include "editorstate.h"
#include "generalfunctions.h"
#include "htmlstrings.h"
#include "projecthost.h"
#include "projectrecords.h"
#include "projecttext.h"
#include "templatedocument.h"
#include "templatemodel.h"

#include <cmath>

namespace lmf::editor {

namespace gf = generalFunctions;
using namespace projectRecords;

namespace {

// The z-order list holds at most this many entries.
constexpr int kMaxZOrderEntries = 1000;
// A page record needs fields 0 to 14, a frame record fields 0 to 17.
constexpr int kPageFields = 15;
constexpr int kFrameFields = 18;

ProjectReadResult stopped(const QString &path, int position, const QString &reason)
{
    return ProjectReadResult{path, position + 1, reason};
}

bool isZOrderLine(const QString &line)
{
    return line.left(7).toLower() == QLatin1String("!zorder");
}

// Works on a copy, since replace() changes its string: "Main Menu" becomes the prefix followed by
// "Main_Menu". The id scan and the record loop both use it, so they agree on the form.
QString legacyId(const QString &name)
{
    return kFrameIdPrefix + QString(name).replace(QLatin1Char(' '), QLatin1Char('_'));
}

} // namespace

// Reads in three passes: the z-order line first, because a frame's stacking depends on it wherever
// it stands in the file; then the ids, to move the user frame counter; then the records, which
// become markup handed to a FrameBatch. With m_dryRun set, the same walk finds the same format
// errors without setting page styles or the page size. The counter in m_state moves even then, and
// checkText puts it back.
ProjectReadResult ProjectFiles::readLegacyFormat(const QStringList &fileLines, const QString &path)
{
    QStringList lines = fileLines;
    for (const QString &line : lines) {
        if (line.contains(QStringLiteral("\"!Lumaform"))) {
            if (!lines.isEmpty())
                lines.first().remove(0, 1);
            break;
        }
    }
    const QString projectFolder = gf::folderOfPath(path);

    // First pass: the z-order list; the first entry is the frontmost frame.
    QList<int> zOrder;
    bool haveZOrder = false;
    for (int i = 0; i < lines.size(); ++i) {
        if (!isZOrderLine(lines.at(i)))
            continue;
        QString rest = lines.at(i).toLower();
        rest.remove(QStringLiteral("!zorder:"));
        // A later z-order line replaces an earlier one instead of adding to it. The flag is set
        // even when the list stays empty, which separates a file with no such line from one whose
        // list is too short.
        zOrder.clear();
        haveZOrder = true;
        if (rest.isEmpty())
            continue;
        const QStringList entries = rest.split(QLatin1Char(','));
        if (entries.size() > kMaxZOrderEntries)
            return stopped(path, i, QStringLiteral("the z-order line has %1 entries; at most %2 are read")
                                        .arg(entries.size())
                                        .arg(kMaxZOrderEntries));
        for (const QString &entry : entries) {
            // One bad entry stops the read: dropping it would shift the positions behind it and so
            // the stacking of other frames.
            const std::optional<qint64> n = wholeNumber(entry, -32768, 32767);
            if (!n)
                return stopped(path, i, QStringLiteral("the z-order entry \"%1\" is not a whole number").arg(entry));
            zOrder.append(int(*n));
        }
    }

    const QList<int> positions = recordPositions(lines);
    {
        QStringList ids;
        // Ids are gathered ahead of the records so that the counter already stands past the
        // numbers used further down when a nameless frame needs an id. The page record, position
        // 2, is no frame and is left out.
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            if (line.isEmpty() || line.startsWith(QLatin1Char('!')) || positions.at(i) == 2)
                continue;
            const QString named = positionName(positions.at(i));
            ids.append(legacyId(named.isEmpty() ? line.section(QLatin1Char(','), 0, 0) : named));
        }
        advanceUserFrameCount(ids);
    }

    FrameBatch batch(m_document, m_dryRun);
    // Reading stops at line `position`; the frames read before it go into the page.
    auto stop = [&](int position, const QString &reason) {
        // If placing the earlier frames fails, that error is returned in place of `reason`, at the
        // line the batch reports, because it concerns a record further up.
        try {
            batch.flush();
        } catch (const browser::DocumentError &error) {
            return stopped(path, batch.firstPosition(), error.message());
        }
        return stopped(path, position, reason);
    };

    int frameNumber = 0;
    IdRegister ids;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty() || line.startsWith(QLatin1Char('!')))
            continue;
        try {
            QStringList f = line.split(QLatin1Char(','));
            if (const QString named = positionName(positions.at(i)); !named.isEmpty())
                f[0] = named;

            auto notANumber = [&](int field, const QString &what) {
                return stop(i, QStringLiteral("field %1 (%2) \"%3\" is not a number")
                                            .arg(field)
                                            .arg(what, shownText(f.at(field))));
            };
            // Twips are 16-bit numbers: a number outside them is named as such.
            auto badTwips = [&](int field, const QString &what) {
                if (!number(f.at(field)))
                    return notANumber(field, what);
                return stop(i, QStringLiteral("field %1 (%2) \"%3\" is outside the twips a file holds, "
                                              "-32768 to 32767")
                                            .arg(field)
                                            .arg(what, shownText(f.at(field))));
            };
            // Negative numbers pass the range check and are then raised to 0, so -5 and 0 give the
            // same colour. An empty optional means the field is no whole number in the 32-bit
            // range.
            auto colour = [&](int field) -> std::optional<QString> {
                const std::optional<qint64> value = wholeNumber(f.at(field), INT32_MIN, INT32_MAX);
                if (!value)
                    return std::nullopt;
                return gf::colourToHex(std::max<qint64>(*value, 0));
            };
            // Positions are 16-bit twips in the file.
            auto twips = [&](int field) { return wholeNumber(f.at(field), -32768, 32767); };

            if (positions.at(i) == 2) {
                if (f.size() < kPageFields)
                    return stop(i, QStringLiteral("the page record has %1 fields; it needs %2")
                                                .arg(f.size())
                                                .arg(kPageFields));
                QString background = f.at(14);
                if (background.isEmpty())
                    return stop(i, QStringLiteral("the page record has no background colour"));
                if (!background.startsWith(QLatin1Char('#'))) {
                    const std::optional<QString> converted = colour(14);
                    if (!converted)
                        return notANumber(14, QStringLiteral("background colour"));
                    background = *converted;
                }
                if (!m_dryRun)
                    m_document.element(elementIds::bodyId).setStyle(QStringLiteral("backgroundColor"), background);
                const std::optional<qint64> width = twips(11);
                if (!width)
                    return badTwips(11, QStringLiteral("page width"));
                // The width has to match a size item: at 15 twips per pixel, 12000 twips make 800
                // pixels and select the item for 800, while a width between two items leaves the
                // page size as it was.
                if (const std::optional<int> item =
                        pageSizeItemForWidth(gf::twipsToPixels(int(*width), m_twipsAcross))) {
                    batch.flush();
                    if (!m_dryRun)
                        m_host.runPageSizeItem(*item);
                }
                continue;
            }

            if (f.size() < kFrameFields)
                return stop(i, QStringLiteral("the frame record has %1 fields; it needs %2")
                                            .arg(f.size())
                                            .arg(kFrameFields));
            // Frames are numbered from 1 in file order, and the z-order list refers to them by
            // these numbers. Blank lines, lines with "!" and the page record have been skipped by
            // now and take no number.
            ++frameNumber;
            if (!haveZOrder)
                return stop(i, QStringLiteral("the file has no z-order line"));
            // A list of 4 entries admits frames 1 to 3. The size is signed, so an empty list gives
            // -1 and the first frame is already refused.
            if (frameNumber > zOrder.size() - 1)
                return stop(i, QStringLiteral("frame %1 is beyond the z-order list").arg(frameNumber));

            QString image = f.at(15);
            if (image == tokens::legacyNoImage || image == tokens::legacyInvisibleImage)
                image.clear();
            else if (!image.isEmpty()) {
                image = decodeProjectText(image);
                if (const std::optional<QString> problem = imageNameProblem(image))
                    return stop(i, *problem);
                image = imagePath(projectFolder, image);
            }

            const QString id = f.at(0).isEmpty() ? m_state.nextUserFrameId() : legacyId(f.at(0));
            if (isUnsafeFrameId(id))
                return stop(i, QStringLiteral("the frame id \"%1\" holds a NUL character").arg(shownText(id)));
            if (const QString clash = ids.add(id, i); !clash.isEmpty())
                return stop(i, clash);

            const std::optional<QString> textColour = colour(2);
            if (!textColour)
                return notANumber(2, QStringLiteral("text colour"));
            const std::optional<double> points = number(f.at(3));
            if (!points)
                return notANumber(3, QStringLiteral("font size"));
            const std::optional<qint64> left = twips(8);
            if (!left)
                return badTwips(8, QStringLiteral("left"));
            const std::optional<qint64> top = twips(9);
            if (!top)
                return badTwips(9, QStringLiteral("top"));
            const std::optional<qint64> height = twips(10);
            if (!height)
                return badTwips(10, QStringLiteral("height"));
            const std::optional<qint64> width = twips(11);
            if (!width)
                return badTwips(11, QStringLiteral("width"));
            const double borderWidth = leadingValue(f.at(12));
            // A frame without a border ignores its border colour, whatever it holds.
            const std::optional<QString> borderColour =
                borderWidth > 0 ? colour(13) : std::optional<QString>(QStringLiteral("#000000"));
            if (!borderColour)
                return notANumber(13, QStringLiteral("border colour"));
            const std::optional<QString> backgroundColour = colour(14);
            if (!backgroundColour)
                return notANumber(14, QStringLiteral("background colour"));
            const std::optional<qint64> padding = wholeNumber(f.at(17), INT32_MIN, INT32_MAX);
            if (!padding)
                return notANumber(17, QStringLiteral("padding"));
            // Field 18 may be missing; when present it has to be a whole number, though no value
            // is taken from it.
            if (f.size() > 18 && !wholeNumber(f.at(18), INT32_MIN, INT32_MAX))
                return notANumber(18, QStringLiteral("last field"));

            const htmlStrings::FrameContent content = htmlStrings::contentRules(
                id, m_programFolder, m_state.buttonLibrary, htmlStrings::RuleSet::Legacy);
            // An image set by the content rules for this id wins over the one named in the record.
            if (content.backgroundImage)
                image = *content.backgroundImage;
            // indexOf gives -1 for a frame the list does not mention; its z-index then becomes 0,
            // the same as that of the last entry.
            const int position = int(zOrder.indexOf(frameNumber));

            htmlStrings::FrameValues v;
            v.id = id;
            v.width = gf::twipsToPixels(int(*width), m_twipsAcross);
            v.height = gf::twipsToPixels(int(*height), m_twipsDown);
            v.top = gf::twipsToPixels(int(*top), m_twipsDown);
            v.left = gf::twipsToPixels(int(*left), m_twipsAcross);
            v.borderWidth = borderWidth;
            v.borderColour = borderWidth > 0 ? *borderColour : QStringLiteral("#000000");
            v.padding = QString::number(*padding);
            v.fontFamily = f.at(1);
            v.fontWeight = f.at(5);
            // A point is 4/3 of a CSS pixel, so dividing by 0.75 gives pixels: 12 points become
            // 16, and 10 points give 13.33, rounded to 13.
            v.fontSize = std::rint(*points / 0.75);
            v.textColour = *textColour;
            v.textDecoration = f.at(7);
            v.textAlign = f.at(6);
            v.backgroundColour = *backgroundColour;
            v.backgroundImage = image;
            v.content = content.content;
            // The list runs from front to back, so positions are turned round: with the list
            // 3,1,2,0 frame 3 at position 0 gets 3, frame 1 gets 2 and frame 2 gets 1.
            v.zIndex = position < 0 ? 0 : int(zOrder.size()) - 1 - position;
            // "False" in any letter case hides the frame; every other text, an empty field
            // included, shows it.
            v.visibility = f.at(16).compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("hidden")
                               : QStringLiteral("visible");
            v.overflow = content.overflow;
            // The line index travels with the markup, because the page may be written later and an
            // error then has to be traced back to its record.
            batch.add(htmlStrings::buildFrameMarkup(v), i);
        } catch (const browser::DocumentError &error) {
            return stop(i, error.message());
        }
    }
    try {
        // Frames still waiting in the batch go into the page here; without this last flush the
        // tail of the file would be lost.
        batch.flush();
    } catch (const browser::DocumentError &error) {
        return stopped(path, batch.firstPosition(), error.message());
    }
    return ProjectReadResult{path, 0, QString()};
}

} // namespace lmf::editor
