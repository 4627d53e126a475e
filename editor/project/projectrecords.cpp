/*
 * Turns the raw text of project file records into values the readers can use, and gathers frame
 * markup for the page. Bad input comes back as an empty optional or as a message, so the reader
 * decides where to stop. Only IdRegister and FrameBatch keep state between calls. Markup handed to
 * FrameBatch::add reaches the page at the next flush, so a reader has to flush after its last
 * frame.
 */
#include "projectrecords.h"

#include "document.h"
#include "htmlstrings.h"
#include "templatemodel.h"

#include <QRegularExpression>

#include <cmath>

namespace lmf::editor::projectRecords {

QString positionName(int position)
{
    if (position == 2)
        return elementIds::bodyId;
    if (position >= 3 && position < 3 + int(kStandardFrames.size()))
        return QLatin1String(kStandardFrames[position - 3].name);
    return QString();
}

// Only a truly empty line is blank; one holding spaces still takes a position. Lines "a", "", "b"
// give 0, -1, 1.
QList<int> recordPositions(const QStringList &lines)
{
    QList<int> positions;
    positions.reserve(lines.size());
    int position = 0;
    for (const QString &line : lines)
        positions.append(line.isEmpty() ? -1 : position++);
    return positions;
}

QString shownText(const QString &text, qsizetype maxChars)
{
    QString shown;
    // The cut counts characters of the source, before escaping, so the result can be longer than
    // maxChars: 120 NULs become 480 characters.
    const QStringView head = QStringView(text).left(maxChars);
    shown.reserve(head.size() + 16);
    for (const QChar c : head) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    if (text.size() > maxChars)
        shown += QStringLiteral("... (%1 characters in all)").arg(text.size());
    return shown;
}

std::optional<QString> imageNameProblem(const QString &name)
{
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("the image name \"%1\" holds a control character (TAB, CR, LF or another); "
                                  "image names cannot hold one")
                .arg(shownText(name));
    }
    return std::nullopt;
}

QString IdRegister::add(const QString &id, int position)
{
    const QString key = id.toCaseFolded();
    const auto found = m_positions.constFind(key);
    // Positions count from 0 and messages from 1, hence the + 1. A refused id leaves the first
    // holder's entry as it was.
    if (found != m_positions.constEnd())
        return QStringLiteral("the frame id \"%1\" is already used by line %2").arg(shownText(id)).arg(found.value() + 1);
    m_positions.insert(key, position);
    return QString();
}

QString attributeText(const QString &value)
{
    return htmlStrings::attributeValue(htmlStrings::cssValue(value));
}

bool isUnsafeFrameId(const QString &id)
{
    return id.contains(QChar(0));
}

std::optional<int> userFrameNumber(const QString &id)
{
    // At most nine digits are accepted, so toInt cannot overflow.
    static const QRegularExpression pattern(QStringLiteral("^frame#user_defined_frame_(\\d{1,9})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(id);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> wholeNumber(const QString &text, qint64 min, qint64 max)
{
    const std::optional<double> value = number(text);
    if (!value)
        return std::nullopt;
    // rint rounds halves to the even neighbour in the default rounding mode.
    const double rounded = std::rint(*value);
    // The limits apply to the rounded value: with max 10, "10.5" rounds to 10 and passes, "10.6"
    // becomes 11 and fails. Checking before the cast matters, since converting an out-of-range
    // double to an integer is undefined.
    if (rounded < double(min) || rounded > double(max))
        return std::nullopt;
    return qint64(rounded);
}

QString imagePath(const QString &projectFolder, const QString &relative)
{
    QString path = projectFolder + relative;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

QString withTextStyle(const QString &markup, const QString &fontStyle, const QString &textDecoration)
{
    QString declarations;
    if (!fontStyle.isEmpty())
        declarations += QStringLiteral("font-style:") + attributeText(fontStyle) + QLatin1Char(';');
    if (!textDecoration.isEmpty())
        declarations += QStringLiteral("text-decoration:") + attributeText(textDecoration) + QLatin1Char(';');
    // The style attribute's values hold no "'" (attributeText), so its end is
    // the first "'" after its start.
    const qsizetype start = markup.indexOf(QStringLiteral(" style='"));
    // The 8 skips " style='" itself, so the search starts inside the value. The new declarations
    // go right before the closing quote, which requires the existing ones to end with ";".
    const qsizetype end = start < 0 ? -1 : markup.indexOf(QLatin1Char('\''), start + 8);
    if (declarations.isEmpty() || end < 0)
        return markup;
    return QString(markup).insert(end, declarations);
}

void FrameBatch::add(const QString &markup, int position)
{
    if (m_dryRun)
        return;
    // Later frames leave this alone, so a failed flush can be traced to the start of its batch.
    if (m_firstPosition < 0)
        m_firstPosition = position;
    m_markup += markup;
}

void FrameBatch::flush()
{
    if (m_markup.isEmpty())
        return;
    // Kept on failure, so the caller can tell which records did not make it.
    m_document.callFunction(QStringLiteral("createFrame"), m_markup);
    m_markup.clear();
    m_firstPosition = -1;
}

} // namespace lmf::editor::projectRecords
