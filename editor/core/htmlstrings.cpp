/*
 * Turns frame data into HTML text: one absolutely positioned div for a frame, and the stock markup
 * that fills the standard frames. contentRules picks a builder by frame id, and what it returns
 * has the form that buildFrameMarkup takes for content, overflow and background image. The
 * builders get image URLs from the path functions and quote them through img or styleAttr. Text
 * values of a frame are made sound as CSS first and escaped for HTML last, because a browser
 * undoes the two layers in the opposite order. No function changes state that another one reads.
 */
#include "htmlstrings.h"

#include "templatemodel.h"

#include <QUrl>

namespace lmf::editor::htmlStrings {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Begins with a space because img puts it straight after the closing quote of src. The page that
// shows the markup has to define mouseOnMe and mouseOutMe.
const QString kHighlight = QStringLiteral(" onMouseOver=\"mouseOnMe(this)\" onMouseOut=\"mouseOutMe(this)\"");

// The contents quote their attributes with "'"; a program folder may hold
// "'" or "&" (a user's home folder), so those are written as references.
QString attr(const QString &value)
{
    QString out = value;
    // "&" has to go first: after the quotes it would also hit the new references and turn "&#39;"
    // into "&amp;#39;". With this order "a'b&c" becomes "a&#39;b&amp;c".
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}

// A quoted CSS url(), so folders with spaces or brackets still resolve.
QString cssUrl(const QString &path)
{
    QString quoted = path;
    // Backslashes are doubled before quotes are escaped. The other way round, the backslash of a
    // fresh \" would be doubled too and the quote would end the string.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QStringLiteral("url(\"") + quoted + QStringLiteral("\")");
}

// Only src is escaped. extra is inserted as it stands, so it must be finished attribute markup
// with a leading space.
QString img(const QString &src, const QString &extra = QString())
{
    return QStringLiteral("<img src='") + attr(src) + QLatin1Char('\'') + extra + QLatin1Char('>');
}

// The attribute is in single quotes, so the double quotes written by cssUrl can stay as they are;
// attr takes care of any "'" in the path.
QString styleAttr(const QString &css)
{
    return QStringLiteral(" style='") + attr(css) + QLatin1Char('\'');
}

} // namespace

QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

// Works in one pass over the input, so the "&" of a reference it has just written is not escaped
// again, and the order of the cases does not matter.
QString attributeValue(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'\'': out += QStringLiteral("&#39;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        default:
            // The parser would fold CR LF and CR; references keep them as they are.
            if (u < 32 || u == 127)
                out += QStringLiteral("&#%1;").arg(int(u));
            else
                out += c;
        }
    }
    return out;
}

QString scriptStringText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u < 32 || u == 127 || u == u'\'' || u == u'"' || u == u'<' || u == u'>' || u == u'&'
                 || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString cssString(const QString &text)
{
    // In the loop, the space after a hexadecimal escape ends it and is swallowed by the CSS
    // parser. Without it a line feed followed by "b" would read as \ab, one different character.
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\')
            out += QLatin1Char('\\') + c;
        else if (u < 32 || u == 127)
            out += QStringLiteral("\\%1 ").arg(int(u), 0, 16);
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// Scans the text once, tracking the open quote and the bracket depth, and falls back to cssString
// if anything is left open or breaks a rule. "rgb(1,2,3)" comes back unchanged; "O'Brien" ends
// with its quote open and becomes "O'Brien" in double quotes. Empty text comes back empty.
QString cssValue(const QString &text)
{
    // Null means outside a string; otherwise it holds the character that has to close it, so a "'"
    // inside double quotes changes nothing.
    QChar quote;
    int depth = 0;
    bool sound = true;
    for (qsizetype i = 0; i < text.size() && sound; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // The order of these tests matters. The backslash is handled before the quote, so \" does
        // not close a string, and the quote before the brackets and ";", so those count only
        // outside strings.
        if (u < 32 || u == 127) {
            sound = false;
        } else if (u == u'\\') {
            // An escape needs a character after it.
            sound = ++i < text.size();
        } else if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (u == u'\'' || u == u'"') {
            quote = c;
        } else if (u == u'(') {
            ++depth;
        } else if (u == u')') {
            // Stops as soon as the depth drops below zero. Otherwise ")(" would end at depth 0 and
            // pass as balanced.
            sound = --depth >= 0;
        } else if (u == u';' || u == u'{' || u == u'}' || u == u'!') {
            sound = false;
        }
    }
    if (sound && quote.isNull() && depth == 0)
        return text;
    return cssString(text);
}

// Example: "frame#top" becomes "frame\#top", ready for use after a "#" in a selector. Empty text
// gives an empty result, which is not an identifier in CSS.
QString cssIdentifier(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        // A digit may not start an identifier, nor follow a leading "-". It needs the hexadecimal
        // form, since a backslash before a digit would itself be read as a hexadecimal escape:
        // "1a" becomes "\31 a" and "-1" becomes "-\31 ".
        const bool digit = u >= u'0' && u <= u'9';
        if (u == 0) {
            // CSS has no escape that yields U+0000, so the replacement character stands in for it.
            out += QChar(0xFFFD);
        } else if (u < 32 || u == 127 || (digit && (i == 0 || (i == 1 && text.at(0) == QLatin1Char('-'))))) {
            out += QStringLiteral("\\%1 ").arg(int(u), 0, 16);
        } else if (i == 0 && u == u'-' && text.size() == 1) {
            // A "-" on its own is not an identifier and needs the backslash; at the start of
            // longer text it passes through below.
            out += QStringLiteral("\\-");
        } else if (u >= 0x80 || u == u'-' || u == u'_' || digit || (u >= u'a' && u <= u'z')
                   || (u >= u'A' && u <= u'Z')) {
            // Both halves of a surrogate pair are above 0x80 and are copied one after the other,
            // so characters outside the basic plane stay whole.
            out += text.at(i);
        } else {
            out += QLatin1Char('\\') + text.at(i);
        }
    }
    return out;
}

QString cssUrlReference(const QString &path)
{
    // The first character that a bare url() cannot hold switches the whole path to the quoted
    // form: "a.gif" gives url(a.gif), "a b.gif" gives url("a b.gif"). The result is CSS only and
    // still needs escaping for an HTML attribute.
    for (QChar c : path) {
        const char16_t u = c.unicode();
        if (u <= 32 || u == 127 || u == u'\'' || u == u'"' || u == u'(' || u == u')' || u == u'\\')
            return QStringLiteral("url(") + cssString(path) + QLatin1Char(')');
    }
    return QStringLiteral("url(") + path + QLatin1Char(')');
}

// Writes the id, the mouse handler and the style, then the content. Optional declarations are left
// out when their field is empty or not above zero, while position, left, top, width and height are
// written even for 0.
QString buildFrameMarkup(const FrameValues &v)
{
    // The id as script text inside the double-quoted handler attribute: it
    // holds no quote, "<", ">" or "&" after scriptStringText.
    const QString scriptId = scriptStringText(v.id);
    // cssValue has to see the raw text. Escaped first, a quoted font name would contain "&#39;",
    // and its ";" would make cssValue reject a sound value.
    auto css = [](const QString &value) { return attributeValue(cssValue(value)); };
    // The document layer quotes a bare url() with spaces itself; characters
    // that would end the url() or the declaration need the quoted form here.
    auto imageUrl = [](const QString &path) {
        // Unlike in cssUrlReference, a space alone does not lead to quotes here, so "a b.jpg"
        // gives url(a b.jpg).
        static const QString breaking = QStringLiteral("'\"()\\;{}");
        for (QChar c : path) {
            if (c.unicode() < 32 || breaking.contains(c))
                return attributeValue(QStringLiteral("url(") + cssString(path) + QLatin1Char(')'));
        }
        return attributeValue(QStringLiteral("url(") + path + QLatin1Char(')'));
    };

    QString m = QStringLiteral("<div id='") + attributeValue(v.id) + QLatin1Char('\'');
    // The handler first reports the id to selectFromVB, then sets window.status to the id, to
    // "recordPosition" and to empty text, in that order, so the empty text is what remains.
    m += QStringLiteral(" onMouseDown=\"selectFromVB('") + scriptId + QStringLiteral("');window.status='") + scriptId
         + QStringLiteral("';window.status='recordPosition';window.status='';\"");
    // This quote stays open until the content is added at the end. Any "'" in a value arrives as a
    // reference and so cannot close it early.
    m += QStringLiteral(" style='");

    if (!v.textColour.isEmpty())
        m += QStringLiteral("color:") + css(v.textColour) + QLatin1Char(';');
    if (!v.fontFamily.isEmpty())
        m += QStringLiteral("font-family:") + css(v.fontFamily) + QLatin1Char(';');
    if (v.fontSize > 0)
        m += QStringLiteral("font-size:") + numberText(v.fontSize) + QLatin1Char(';');
    if (!v.fontWeight.isEmpty())
        m += QStringLiteral("font-weight:") + css(v.fontWeight) + QLatin1Char(';');
    // The unit is added here, so the field holds a bare number: "5" gives "padding:5px ;".
    if (!v.padding.isEmpty())
        m += QStringLiteral("padding:") + css(v.padding) + QStringLiteral("px ;");
    if (!v.textAlign.isEmpty())
        m += QStringLiteral("text-align:") + css(v.textAlign) + QLatin1Char(';');
    m += QStringLiteral("position:absolute;");
    m += QStringLiteral("left:") + numberText(v.left) + QStringLiteral("px;");
    m += QStringLiteral("top:") + numberText(v.top) + QStringLiteral("px;");
    m += QStringLiteral("width:") + numberText(v.width) + QStringLiteral("px;");
    m += QStringLiteral("height:") + numberText(v.height) + QStringLiteral("px;");
    // The colour is written only together with a width; without a border it is ignored.
    if (v.borderWidth > 0)
        m += QStringLiteral("border:") + numberText(v.borderWidth) + QStringLiteral(" solid ") + css(v.borderColour)
             + QLatin1Char(';');
    // The layer- form repeats the value for Netscape 4; other browsers skip a property they do not
    // know.
    if (!v.backgroundColour.isEmpty()) {
        m += QStringLiteral("background-color:") + css(v.backgroundColour) + QLatin1Char(';');
        m += QStringLiteral("layer-background-color:") + css(v.backgroundColour) + QLatin1Char(';');
    }
    if (!v.backgroundImage.isEmpty()) {
        m += QStringLiteral("background-image: ") + imageUrl(v.backgroundImage) + QLatin1Char(';');
        m += QStringLiteral("layer-background-image: ") + imageUrl(v.backgroundImage) + QLatin1Char(';');
    }
    if (v.zIndex > 0)
        m += QStringLiteral("z-index: ") + numberText(v.zIndex) + QLatin1Char(';');
    if (!v.visibility.isEmpty())
        m += QStringLiteral("visibility: ") + css(v.visibility) + QLatin1Char(';');
    if (!v.overflow.isEmpty())
        m += QStringLiteral("overflow:") + css(v.overflow) + QLatin1Char(';');

    // The content goes in unescaped, so the caller must pass finished markup. Plain text needs
    // attributeValue first, as contentRules does for a frame's name.
    m += QStringLiteral("'>") + v.content + QStringLiteral("</div>");
    return m;
}

QString programFolderUrl(const QString &programFolder)
{
    QString url = QUrl::fromLocalFile(programFolder).toString(QUrl::FullyEncoded);
    // Callers append "/images/...", so a trailing slash would be doubled.
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

namespace {

// A library folder's name is one path segment of the URL.
QString urlSegment(const QString &name)
{
    // "/" is encoded as well, so a name cannot add a path level: "Blue & Gold" becomes
    // "Blue%20%26%20Gold". The encoded bytes are plain ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

} // namespace

// Only the folder and the library are encoded. file is appended as it stands and must already be
// valid in a URL, as the fixed names used by the builders are.
QString buttonImagePath(const QString &programFolder, const QString &library, const QString &file)
{
    return programFolderUrl(programFolder) + QStringLiteral("/images/buttons/") + urlSegment(library) + QLatin1Char('/')
           + file;
}

QString dummyImagePath(const QString &programFolder, const QString &file)
{
    return programFolderUrl(programFolder) + QStringLiteral("/images/dummy_images/") + file;
}

// Builds a one-row table: a left end, a blank description cell, the buttons and a right end. The
// two end cells are 5 wide and have no background image.
QString viewerToolbar(const QString &programFolder, const QString &library)
{
    auto button = [&](const char *file) {
        return buttonImagePath(programFolder, library, QString::fromLatin1(file));
    };
    // Built once and shared by the description cell and the button cells, so the bar looks
    // continuous between its ends.
    const QString cellStyle = styleAttr(QStringLiteral("background-image:") + cssUrl(button("button_background.gif")));

    QString t = QStringLiteral("<table width='100%' border=\"0\" cellspacing=\"0\" cellpadding=\"0\">") + kCrLf;
    t += QStringLiteral("  <tr> ") + kCrLf;
    t += QStringLiteral("<td width='5'>") + img(button("framebottomleft_viewer.gif")) + QStringLiteral("</td>") + kCrLf;
    t += QStringLiteral("<td") + cellStyle + QLatin1Char('>') + img(button("tooldesc_blank.gif"))
         + QStringLiteral("</td>") + kCrLf;
    // The order here is the order on screen from left to right. These images alone in the bar get
    // the mouse handlers.
    for (const char *file : {"button_sound.gif", "button_fullscreen.gif", "button_guidedtour.gif", "button_help.gif",
                             "button_zoomin.gif", "button_zoomout.gif", "button_left.gif", "button_stop.gif",
                             "button_right.gif"}) {
        t += QStringLiteral("<td") + cellStyle + QLatin1Char('>') + img(button(file), kHighlight)
             + QStringLiteral("</td>") + kCrLf;
    }
    t += QStringLiteral("<td align='right' width='5'>") + img(button("framebottomright_viewer.gif"))
         + QStringLiteral("</td>") + kCrLf;
    t += QStringLiteral("  </tr>") + kCrLf;
    t += QStringLiteral("</table>") + kCrLf;
    return t;
}

// The middle image repeats behind the caption, so the button grows with its text between two fixed
// ends. The three parts are joined without white space, which a browser would show as a gap.
QString pageLinkButton(const QString &programFolder, const QString &library)
{
    const QString middle = buttonImagePath(programFolder, library, QStringLiteral("blank_button_middle.gif"));
    return img(buttonImagePath(programFolder, library, QStringLiteral("blank_button_left.gif")),
               QStringLiteral(" align='top'"))
           + QStringLiteral("<span")
           + styleAttr(QStringLiteral("height:30px;background-image: ") + cssUrl(middle)
                       + QStringLiteral(";background-repeat: repeat-x;"))
           + QStringLiteral(">Page Links</span>")
           + img(buttonImagePath(programFolder, library, QStringLiteral("blank_button_right.gif")),
                 QStringLiteral(" align='top'"));
}

QString functionButtons(const QString &programFolder, const QString &library)
{
    QString f;
    for (const char *file : {"e_email.gif", "e_floorplan.gif", "e_movie.gif", "e_pictures.gif", "e_print.gif"})
        f += img(buttonImagePath(programFolder, library, QString::fromLatin1(file)), kHighlight);
    return f;
}

QString thumbnailsTable(const QString &programFolder, const QString &library)
{
    // Each row becomes one column of the outer table, so a further row here needs no other change
    // in this function. The ids go into the markup unescaped and must not hold a "'".
    const struct {
        const char *icon;
        const char *thumbnail;
        const QString &descId;
        const char *text;
    } cells[] = {
        {"icon_2d.gif", "image_thumb.jpg", elementIds::stillDesc, "Still Description"},
        {"icon_3dphoto.gif", "image_thumb.jpg", elementIds::objDesc, "3d Object Description"},
        {"icon_pano.gif", "image_thumb.jpg", elementIds::panoDesc, "Panorama Description"},
        {"icon_video.gif", "image_thumb.jpg", elementIds::aniDesc, "Animation Description"},
        {"icon_plan.gif", "image_thumb_plan.gif", elementIds::planDesc, "Plan Description"},
    };
    QString t = QStringLiteral("<table id='") + elementIds::thumbnailsTable
                + QStringLiteral("' border='0' cellspacing='0' cellpadding='5'>") + kCrLf + QStringLiteral("<tr>")
                + kCrLf;
    // Every column is a small table of its own with the icon, the thumbnail and the description
    // below each other. The id sits on the description cell, so its text can be replaced without
    // touching the images.
    for (const auto &c : cells) {
        t += QStringLiteral("<td><table border='0' cellspacing='0' cellpadding='0'>") + kCrLf;
        t += QStringLiteral("<tr><td>")
             + img(buttonImagePath(programFolder, library, QString::fromLatin1(c.icon)), kHighlight)
             + QStringLiteral("</td></tr>") + kCrLf;
        t += QStringLiteral("<tr><td>") + img(dummyImagePath(programFolder, QString::fromLatin1(c.thumbnail)))
             + QStringLiteral("</td></tr>") + kCrLf;
        t += QStringLiteral("<tr><td id='") + c.descId + QStringLiteral("'>") + QString::fromLatin1(c.text)
             + QStringLiteral("</td></tr>") + kCrLf;
        t += QStringLiteral("</table></td>") + kCrLf;
    }
    t += QStringLiteral("</tr>") + kCrLf + QStringLiteral("</table>") + kCrLf;
    return t;
}

// The library is unnamed because the images come from the dummy folder alone.
QString dropDownMenuBar(const QString &programFolder, const QString &)
{
    auto dummy = [&](const char *file) { return dummyImagePath(programFolder, QString::fromLatin1(file)); };
    QString d = QStringLiteral("<table style='width:100%' border='0' cellspacing='0' cellpadding='0'>") + kCrLf;
    d += QStringLiteral("<tr") + styleAttr(QStringLiteral("background-image:") + cssUrl(dummy("menu_mid.gif")))
         + QLatin1Char('>') + kCrLf;
    d += QStringLiteral("<td>") + img(dummy("menu_left.gif"), QStringLiteral(" width='52' height='22'"))
         + QStringLiteral("</td>") + kCrLf;
    // The full width makes this cell take the space left over, which pushes the two fixed-width
    // ends to the edges.
    d += QStringLiteral("<td width='100%'>") + img(dummy("menu_mid.gif"), QStringLiteral(" width='100%' height='22'"))
         + QStringLiteral("</td>") + kCrLf;
    d += QStringLiteral("<td align='right'>") + img(dummy("menu_right.gif"), QStringLiteral(" width='18' height='22'"))
         + QStringLiteral("</td>") + kCrLf;
    d += QStringLiteral("</tr>") + kCrLf + QStringLiteral("</table>") + kCrLf;
    return d;
}

// The left-aligned logo lets the placeholder lines flow beside it.
QString clientBranding(const QString &programFolder, const QString &)
{
    return img(dummyImagePath(programFolder, QStringLiteral("client_logo.gif")), QStringLiteral(" align='left'"))
           + QStringLiteral("Company Name<br>")
           + QStringLiteral("Contact Person<br>Contact Phone Number<br>Contact Email Address<br>Web Site");
}

QString portalBranding(const QString &programFolder, const QString &)
{
    return img(dummyImagePath(programFolder, QStringLiteral("logo.gif")), QStringLiteral(" align='left'"))
           + QStringLiteral("Company Name<br>Phone Number<br>Email Address<br>");
}

QString planImage(const QString &programFolder, const QString &)
{
    return img(dummyImagePath(programFolder, QStringLiteral("image_plan.gif")));
}

QString sampleText()
{
    // The compiler joins these pieces into one string, so each piece but the last has to end with
    // its own space.
    return QStringLiteral(
        " - Lorem ipsum dolor sit amet, consectetur adipisicing elit, sed do eiusmod tempor incididunt ut labore "
        "et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip "
        "ex ea commodo consequat. Duis aute irure dolor in reprehenderit in voluptate velit esse cillum dolore eu "
        "fugiat nulla pariatur. Excepteur sint occaecat cupidatat non proident, sunt in culpa qui officia deserunt "
        "mollit anim id est laborum.");
}

FrameContent contentRules(const QString &frameId, const QString &programFolder, const QString &library,
                          RuleSet rules)
{
    const bool current = rules == RuleSet::Current;
    // The older generation shows the same contents but never scrolls.
    const QString scrolling = current ? QStringLiteral("auto") : QStringLiteral("hidden");
    // Only the comparison uses the lower-cased id. The name shown further down is taken from
    // frameId and keeps its spelling.
    const QString id = frameId.toLower();
    // The literals passed in must be lower case, or they can never match.
    auto is = [&](const char *a, const char *b = nullptr) {
        return id == QLatin1String(a) || (b && id == QLatin1String(b));
    };

    // tokens::nothing marks content that no rule has set; it is replaced by the frame's name after
    // the chain. Overflow stays "hidden" unless a rule assigns scrolling, so the toolbar and the
    // menu bar never scroll.
    FrameContent result{tokens::nothing, QStringLiteral("hidden"), std::nullopt};
    if (is("frame#view_controls_frame")) {
        result.content = viewerToolbar(programFolder, library);
    } else if (is("frame#action_buttons", "frame#tour_specific_functions")) {
        result.content = pageLinkButton(programFolder, library);
        result.overflow = scrolling;
    } else if (is("frame#viewer_to_border", "frame#viewer")) {
        // Content is left unset, so a viewer frame shows its name over the sample image.
        result.backgroundImage = dummyImagePath(programFolder, QStringLiteral("image.jpg"));
    } else if (is("frame#general_functions", "frame#functions_buttons")) {
        result.content = functionButtons(programFolder, library);
        result.overflow = scrolling;
    } else if (is("frame#thumbnails_frame")) {
        result.content = thumbnailsTable(programFolder, library);
        result.overflow = scrolling;
    } else if (is("frame#client_branding")) {
        result.content = clientBranding(programFolder, library);
        result.overflow = scrolling;
    } else if (is("frame#portal_branding")) {
        result.content = portalBranding(programFolder, library);
        result.overflow = scrolling;
    } else if (is("frame#drop_down_menu")) {
        result.content = dropDownMenuBar(programFolder, library);
    } else if (current && is("frame#floorplan")) {
        // With Legacy rules this branch is skipped, so a floor plan frame shows its name and stays
        // "hidden".
        result.content = planImage(programFolder, library);
        result.overflow = scrolling;
    }

    // The name is text, not markup: a project may hold any name.
    if (result.content == tokens::nothing)
        result.content = attributeValue(frameNameFromId(frameId));
    // Stands apart from the chain because these text frames change only their overflow and still
    // show their name.
    if (is("frame#general_text", "frame#detailed_image_text") || is("frame#email_frame", "frame#help_frame"))
        result.overflow = scrolling;
    return result;
}

} // namespace lmf::editor::htmlStrings
