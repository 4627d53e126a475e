/*
 * Checks the HTML and CSS text built for frames: the markup of a whole frame, the default
 * contents, the rules that pick a content by frame id, and the escaping beneath them. Many tests
 * walk a table of cases and compare exact strings. Helpers at the top supply a minimal frame and
 * the expected image addresses, and imagesOf() takes a content apart so that images and handlers
 * can be compared in order. The later tests feed in quotes, spaces and punctuation and require
 * them to stay inside their attribute or declaration. Image addresses are also turned back into
 * file paths through generalFunctions.
 */
#include "generalfunctions.h"
#include "htmlstrings.h"
#include "qstringprinter.h"
#include "templatemodel.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace lmf::editor;
using namespace lmf::editor::htmlStrings;

namespace {

// Neither this folder nor the library name holds a character that escaping would change, so
// button() and dummy() can build the expected addresses by plain joining.
const QString P = QStringLiteral("/opt/lmf");
const QString L = QStringLiteral("black_glass");

// The text between " style='" and "'>" of a frame's markup.
QString styleOf(const QString &markup)
{
    // The marker is 8 characters long, so start falls on the first declaration. The markup must
    // contain it: a failed search gives -1, and the text would then be cut from index 7.
    const qsizetype start = markup.indexOf(QStringLiteral(" style='")) + 8;
    // A quote inside a value is written as an entity, so the first raw quote followed by > closes
    // the attribute.
    const qsizetype end = markup.indexOf(QStringLiteral("'>"), start);
    return markup.mid(start, end - start);
}

FrameValues bare()
{
    // The other fields keep the defaults of FrameValues, and with them buildFrameMarkup() writes
    // just five declarations: position, left, top, width and height.
    FrameValues v;
    v.id = QStringLiteral("frame#Help_Frame");
    v.width = 300;
    v.height = 100;
    v.top = 20;
    v.left = 10;
    return v;
}

struct Image {
    QString src;
    bool highlight;
};

// Every image of a content, in order, with whether it carries both highlight handlers.
QList<Image> imagesOf(const QString &content)
{
    // Only a tag whose src comes first and stands in single quotes matches; one written otherwise
    // is left out, and the count check in the caller then fails. The second capture is the rest of
    // the tag, where the handlers are.
    static const QRegularExpression re(QStringLiteral("<img src='([^']*)'([^>]*)>"));
    QList<Image> images;
    for (auto it = re.globalMatch(content); it.hasNext();) {
        const auto m = it.next();
        images.append({m.captured(1), m.captured(2).contains(QStringLiteral("onMouseOver=\"mouseOnMe(this)\""))
                                          && m.captured(2).contains(QStringLiteral("onMouseOut=\"mouseOutMe(this)\""))});
    }
    return images;
}

QString button(const char *file)
{
    return QStringLiteral("file://") + P + QStringLiteral("/images/buttons/") + L + QLatin1Char('/') + QString::fromLatin1(file);
}

// The address holds no library name, so contents built from these images alone stay the same when
// the library changes.
QString dummy(const char *file)
{
    return QStringLiteral("file://") + P + QStringLiteral("/images/dummy_images/") + QString::fromLatin1(file);
}

} // namespace

TEST(FrameMarkup, WholeMarkupOfABareFrame)
{
    FrameValues v = bare();
    v.content = QStringLiteral("Help Frame");
    // Comparing the whole string also fixes the order of the attributes and the three status
    // writes of the mouse handler, of which the last clears the text.
    EXPECT_EQ(buildFrameMarkup(v),
              QStringLiteral("<div id='frame#Help_Frame' onMouseDown=\"selectFromVB('frame#Help_Frame');"
                             "window.status='frame#Help_Frame';window.status='recordPosition';window.status='';\""
                             " style='position:absolute;left:10px;top:20px;width:300px;height:100px;'>"
                             "Help Frame</div>"));
}

TEST(FrameMarkup, DeclarationsAppearOnlyUnderTheirConditions)
{
    const struct {
        const char *name;
        // Each setter works on a fresh bare() frame, so a row's style shows what its own fields
        // add and where they land around the five fixed declarations.
        std::function<void(FrameValues &)> set;
        const char *style;
    } rows[] = {
        {"the five-declaration minimum", [](FrameValues &) {},
         "position:absolute;left:10px;top:20px;width:300px;height:100px;"},
        {"padding keeps its space before ';'", [](FrameValues &v) { v.padding = QStringLiteral("5"); },
         "padding:5px ;position:absolute;left:10px;top:20px;width:300px;height:100px;"},
        {"padding 0 is not empty", [](FrameValues &v) { v.padding = QStringLiteral("0"); },
         "padding:0px ;position:absolute;left:10px;top:20px;width:300px;height:100px;"},
        {"background colour twice", [](FrameValues &v) { v.backgroundColour = QStringLiteral("#FFFFFF"); },
         "position:absolute;left:10px;top:20px;width:300px;height:100px;"
         "background-color:#FFFFFF;layer-background-color:#FFFFFF;"},
        {"background image twice", [](FrameValues &v) { v.backgroundImage = QStringLiteral("/w/a b.gif"); },
         "position:absolute;left:10px;top:20px;width:300px;height:100px;"
         "background-image: url(/w/a b.gif);layer-background-image: url(/w/a b.gif);"},
        {"border, order, visibility, overflow",
         [](FrameValues &v) {
             v.borderWidth = 1;
             v.borderColour = QStringLiteral("#000000");
             v.zIndex = 3;
             v.visibility = QStringLiteral("hidden");
             v.overflow = QStringLiteral("auto");
         },
         "position:absolute;left:10px;top:20px;width:300px;height:100px;border:1 solid #000000;"
         "z-index: 3;visibility: hidden;overflow:auto;"},
        {"zero and negative numbers write nothing",
         [](FrameValues &v) {
             // A border needs a width above zero: the colour set on the next line writes nothing
             // by itself. Font size -2 and order 0 are left out the same way.
             v.borderWidth = 0;
             v.borderColour = QStringLiteral("#FF0000");
             v.fontSize = -2;
             v.zIndex = 0;
         },
         "position:absolute;left:10px;top:20px;width:300px;height:100px;"},
        {"text settings in order, decoration never",
         [](FrameValues &v) {
             v.textColour = QStringLiteral("#112233");
             v.fontFamily = QStringLiteral("Arial, 'Helvetica', sans-serif");
             v.fontSize = 11;
             v.fontWeight = QStringLiteral("bold");
             v.textDecoration = QStringLiteral("underline");
             v.textAlign = QStringLiteral("center");
         },
         "color:#112233;font-family:Arial, &#39;Helvetica&#39;, sans-serif;font-size:11;font-weight:bold;"
         "text-align:center;position:absolute;left:10px;top:20px;width:300px;height:100px;"},
        {"fractional numbers as given",
         [](FrameValues &v) {
             v.left = 10.5;
             v.fontSize = 12.5;
         },
         "font-size:12.5;position:absolute;left:10.5px;top:20px;width:300px;height:100px;"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        FrameValues v = bare();
        row.set(v);
        const QString markup = buildFrameMarkup(v);
        // Compare the whole tail instead of parsing.
        const QString head = markup.left(markup.indexOf(QStringLiteral(" style='")) + 8);
        // The tail must be the style, its closing quote and an empty content, nothing more, so a
        // stray declaration at either end makes the row fail.
        EXPECT_EQ(markup.mid(head.size()), QString::fromUtf8(row.style) + QStringLiteral("'></div>"));
    }
}

TEST(FrameMarkup, ContentIsInsertedUnchanged)
{
    FrameValues v = bare();
    v.content = QStringLiteral("<b>R&D</b> 'quoted'");
    // Content counts as finished markup, so tags, ampersands and quotes pass through as given. A
    // plain name therefore has to be escaped earlier, which contentRules() does.
    EXPECT_TRUE(buildFrameMarkup(v).endsWith(QStringLiteral("'><b>R&D</b> 'quoted'</div>")));
    EXPECT_EQ(styleOf(buildFrameMarkup(v)), QStringLiteral("position:absolute;left:10px;top:20px;width:300px;height:100px;"));
}

TEST(DefaultContents, ImagesInOrderWithTheirHighlightHandlers)
{
    const struct {
        const char *name;
        QString content;
        // Sources and highlight are read with the same index, so a row needs one flag for each
        // address, in the order of the markup.
        QList<QString> sources;
        QList<bool> highlight;
    } rows[] = {
        {"viewer toolbar", viewerToolbar(P, L),
         {button("framebottomleft_viewer.gif"), button("tooldesc_blank.gif"), button("button_sound.gif"),
          button("button_fullscreen.gif"), button("button_guidedtour.gif"), button("button_help.gif"),
          button("button_zoomin.gif"), button("button_zoomout.gif"), button("button_left.gif"),
          button("button_stop.gif"), button("button_right.gif"), button("framebottomright_viewer.gif")},
         {false, false, true, true, true, true, true, true, true, true, true, false}},
        {"page-link button", pageLinkButton(P, L),
         {button("blank_button_left.gif"), button("blank_button_right.gif")}, {false, false}},
        {"function buttons", functionButtons(P, L),
         {button("e_email.gif"), button("e_floorplan.gif"), button("e_movie.gif"), button("e_pictures.gif"),
          button("e_print.gif")},
         {true, true, true, true, true}},
        {"thumbnails table", thumbnailsTable(P, L),
         {button("icon_2d.gif"), dummy("image_thumb.jpg"), button("icon_3dphoto.gif"), dummy("image_thumb.jpg"),
          button("icon_pano.gif"), dummy("image_thumb.jpg"), button("icon_video.gif"), dummy("image_thumb.jpg"),
          button("icon_plan.gif"), dummy("image_thumb_plan.gif")},
         {true, false, true, false, true, false, true, false, true, false}},
        {"drop-down menu bar", dropDownMenuBar(P, L),
         {dummy("menu_left.gif"), dummy("menu_mid.gif"), dummy("menu_right.gif")}, {false, false, false}},
        {"client branding", clientBranding(P, L), {dummy("client_logo.gif")}, {false}},
        {"portal branding", portalBranding(P, L), {dummy("logo.gif")}, {false}},
        {"plan image", planImage(P, L), {dummy("image_plan.gif")}, {false}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QList<Image> images = imagesOf(row.content);
        // ASSERT ends the test on a differing count, because the loop below indexes the expected
        // lists by the number of images found.
        ASSERT_EQ(images.size(), row.sources.size());
        for (qsizetype i = 0; i < images.size(); ++i) {
            EXPECT_EQ(images[i].src, row.sources[i]) << i;
            EXPECT_EQ(images[i].highlight, row.highlight[i]) << i;
        }
    }
}

TEST(DefaultContents, TextsIdsAndBackgrounds)
{
    const QString toolbar = viewerToolbar(P, L);
    EXPECT_TRUE(toolbar.startsWith(QStringLiteral("<table width='100%' border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n")));
    EXPECT_TRUE(toolbar.contains(QStringLiteral("<td width='5'><img")));
    EXPECT_TRUE(toolbar.contains(QStringLiteral("<td align='right' width='5'><img")));
    EXPECT_EQ(toolbar.count(QStringLiteral("background-image:url(\"") + button("button_background.gif") + QStringLiteral("\")")), 10);

    const QString link = pageLinkButton(P, L);
    EXPECT_FALSE(link.contains(QLatin1Char('\n')));
    EXPECT_TRUE(link.contains(QStringLiteral("<span style='height:30px;background-image: url(\"")
                              + button("blank_button_middle.gif")
                              + QStringLiteral("\");background-repeat: repeat-x;'>Page Links</span>")));
    EXPECT_EQ(link.count(QStringLiteral("align='top'")), 2);

    const QString thumbs = thumbnailsTable(P, L);
    EXPECT_TRUE(thumbs.startsWith(QStringLiteral("<table id='thmbTabId' border='0' cellspacing='0' cellpadding='5'>")));
    // A cell matches only with an id and nothing but text inside; one that holds an image has a
    // tag before its end and is passed over.
    static const QRegularExpression cell(QStringLiteral("<td id='([^']*)'>([^<]*)</td>"));
    QStringList cells;
    for (auto it = cell.globalMatch(thumbs); it.hasNext();) {
        const auto m = it.next();
        cells << m.captured(1) + QLatin1Char('=') + m.captured(2);
    }
    EXPECT_EQ(cells, (QStringList{QStringLiteral("stillDesc=Still Description"),
                                  QStringLiteral("objDesc=3d Object Description"),
                                  QStringLiteral("panoDesc=Panorama Description"),
                                  QStringLiteral("aniDesc=Animation Description"),
                                  QStringLiteral("planDesc=Plan Description")}));

    EXPECT_TRUE(dropDownMenuBar(P, L).contains(QStringLiteral("<tr style='background-image:url(\"") + dummy("menu_mid.gif")));
    EXPECT_TRUE(clientBranding(P, L).endsWith(QStringLiteral(
        "align='left'>Company Name<br>Contact Person<br>Contact Phone Number<br>Contact Email Address<br>Web Site")));
    EXPECT_TRUE(portalBranding(P, L).endsWith(QStringLiteral("align='left'>Company Name<br>Phone Number<br>Email Address<br>")));
    EXPECT_TRUE(sampleText().startsWith(QStringLiteral(" - Lorem ipsum dolor sit amet,")));
    EXPECT_TRUE(sampleText().endsWith(QStringLiteral("id est laborum.")));
}

TEST(DefaultContents, OnlyTheButtonContentsFollowTheLibrary)
{
    using Builder = QString (*)(const QString &, const QString &);
    const struct {
        const char *name;
        Builder build;
        bool followsLibrary;
    } rows[] = {
        {"viewer toolbar", viewerToolbar, true},   {"page-link button", pageLinkButton, true},
        {"function buttons", functionButtons, true}, {"thumbnails table", thumbnailsTable, true},
        {"drop-down menu bar", dropDownMenuBar, false}, {"client branding", clientBranding, false},
        {"portal branding", portalBranding, false}, {"plan image", planImage, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString blue = row.build(P, QStringLiteral("blue_steel"));
        // A builder that uses the library must give different text for blue_steel and black_glass;
        // one that ignores it must give equal text. The next check ties the difference to the
        // folder in the image addresses.
        EXPECT_EQ(blue != row.build(P, L), row.followsLibrary);
        EXPECT_EQ(blue.contains(QStringLiteral("/images/buttons/blue_steel/")), row.followsLibrary);
    }
}

TEST(DefaultContents, ProgramFolderWithQuotesAndSpacesStaysInsideItsAttribute)
{
    // Three characters meet two kinds of escaping here. The space becomes %20 in the URL; the
    // apostrophe and the ampersand stay as they are in the URL and are written as entities for the
    // HTML.
    const QString folder = QStringLiteral("/home/o'neil/R&D apps");
    const QString toolbar = viewerToolbar(folder, L);
    EXPECT_TRUE(toolbar.contains(QStringLiteral("<img src='file:///home/o&#39;neil/R&amp;D%20apps/images/buttons/black_glass/button_sound.gif'")));
    EXPECT_TRUE(toolbar.contains(QStringLiteral("url(\"file:///home/o&#39;neil/R&amp;D%20apps/images/buttons/black_glass/button_background.gif\")")));
    EXPECT_FALSE(toolbar.contains(QStringLiteral("o'neil")));
}

// Characters that a bare path would turn into a fragment, a query or an
// escape are escaped; the image paths read back to the real files.
TEST(DefaultContents, ProgramFolderBecomesAnEscapedUrlThatReadsBackAsItsPath)
{
    // A percent sign in a folder name is itself escaped: a%20b becomes a%2520b, which reads back
    // as a%20b and not as "a b". Outside ASCII the UTF-8 bytes are escaped, so ë becomes %C3%AB.
    // The trailing slash of the second row is dropped, which keeps a double slash out of the image
    // path.
    const struct {
        const char *folder;
        const char *url;
    } rows[] = {
        {"/opt/lmf", "file:///opt/lmf"},
        {"/opt/lmf/", "file:///opt/lmf"},
        {"/tmp/it's #1 ?50%", "file:///tmp/it's%20%231%20%3F50%25"},
        {"/tmp/a%20b", "file:///tmp/a%2520b"},
        {"/home/zoë/tours", "file:///home/zo%C3%AB/tours"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.folder);
        const QString folder = QString::fromUtf8(row.folder);
        EXPECT_EQ(programFolderUrl(folder), QString::fromUtf8(row.url));
        const QString image = dummyImagePath(folder, QStringLiteral("image.jpg"));
        EXPECT_EQ(image, QString::fromUtf8(row.url) + QStringLiteral("/images/dummy_images/image.jpg"));
        const QString real = QDir::cleanPath(folder) + QStringLiteral("/images/dummy_images/image.jpg");
        EXPECT_EQ(generalFunctions::imageFilePath(image), real);
        EXPECT_EQ(generalFunctions::imageFilePath(QStringLiteral("url(") + image + QLatin1Char(')')), real);
    }
    // A library folder's name is one escaped segment.
    EXPECT_EQ(buttonImagePath(QStringLiteral("/opt/lmf"), QStringLiteral("my #2"), QStringLiteral("b.gif")),
              QStringLiteral("file:///opt/lmf/images/buttons/my%20%232/b.gif"));
}

TEST(ContentRules, CurrentAndLegacyRules)
{
    // Each value stands for one expected content, so the table can name it briefly and contentOf()
    // turns it into the text to compare.
    enum Kind { Name, Toolbar, PageLink, Functions, Thumbs, Client, Portal, Menu, Plan };
    auto contentOf = [](Kind kind, const QString &name) {
        switch (kind) {
        case Toolbar: return viewerToolbar(P, L);
        case PageLink: return pageLinkButton(P, L);
        case Functions: return functionButtons(P, L);
        case Thumbs: return thumbnailsTable(P, L);
        case Client: return clientBranding(P, L);
        case Portal: return portalBranding(P, L);
        case Menu: return dropDownMenuBar(P, L);
        case Plan: return planImage(P, L);
        case Name: break;
        }
        return name;
    };
    // The whole id has to match, though not its letter case: the capitals row still gets the
    // toolbar, while frame#My_Thumbnails_Frame_2 falls back to its own name. frame#Viewer and
    // frame#Viewer_to_Border get the background image and frame#Viewer_Frame does not.
    // frame#Floorplan is the only row whose content depends on the rule set: the plan image under
    // Current, the plain name under Legacy.
    const struct {
        const char *id;
        Kind current;
        const char *overflow;
        Kind legacy; // legacy overflow is always "hidden"
        const char *name;
        bool viewerImage;
    } rows[] = {
        {"frame#View_Controls_Frame", Toolbar, "hidden", Toolbar, "", false},
        {"FRAME#VIEW_CONTROLS_FRAME", Toolbar, "hidden", Toolbar, "", false},
        {"frame#Action_Buttons", PageLink, "auto", PageLink, "", false},
        {"frame#Tour_Specific_Functions", PageLink, "auto", PageLink, "", false},
        {"frame#Viewer", Name, "hidden", Name, "Viewer", true},
        {"frame#Viewer_to_Border", Name, "hidden", Name, "Viewer to Border", true},
        {"frame#Viewer_Frame", Name, "hidden", Name, "Viewer Frame", false},
        {"frame#General_Functions", Functions, "auto", Functions, "", false},
        {"frame#Functions_Buttons", Functions, "auto", Functions, "", false},
        {"frame#Thumbnails_Frame", Thumbs, "auto", Thumbs, "", false},
        {"frame#Client_Branding", Client, "auto", Client, "", false},
        {"frame#Portal_Branding", Portal, "auto", Portal, "", false},
        {"frame#Drop_Down_Menu", Menu, "hidden", Menu, "", false},
        {"frame#Floorplan", Plan, "auto", Name, "Floorplan", false},
        {"frame#General_Text", Name, "auto", Name, "General Text", false},
        {"frame#Detailed_Image_Text", Name, "auto", Name, "Detailed Image Text", false},
        {"frame#Email_Frame", Name, "auto", Name, "Email Frame", false},
        {"frame#Help_Frame", Name, "auto", Name, "Help Frame", false},
        {"frame#Main_Heading_Text", Name, "hidden", Name, "Main Heading Text", false},
        {"frame#User_Defined_Frame_9", Name, "hidden", Name, "User Defined Frame 9", false},
        {"frame#My_Thumbnails_Frame_2", Name, "hidden", Name, "My Thumbnails Frame 2", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.id);
        const QString id = QString::fromLatin1(row.id);
        const QString name = QString::fromLatin1(row.name);
        const FrameContent current = contentRules(id, P, L, RuleSet::Current);
        EXPECT_EQ(current.content, contentOf(row.current, name));
        EXPECT_EQ(current.overflow, QString::fromLatin1(row.overflow));
        const FrameContent legacy = contentRules(id, P, L, RuleSet::Legacy);
        EXPECT_EQ(legacy.content, contentOf(row.legacy, name));
        EXPECT_EQ(legacy.overflow, QStringLiteral("hidden"));
        for (const FrameContent *c : {&current, &legacy}) {
            EXPECT_EQ(c->backgroundImage.has_value(), row.viewerImage);
            if (row.viewerImage) {
                EXPECT_EQ(*c->backgroundImage, dummy("image.jpg"));
            }
            // The sample text is no part of these rules: even frame#General_Text, which the
            // catalogue lists as NameThenSampleText, yields just its name.
            EXPECT_FALSE(c->content.contains(QStringLiteral("Lorem")));
        }
    }
}

TEST(FrameMarkup, AnyIdOrValueStaysInsideItsAttributeAndDeclaration)
{
    // What the browser's parsers would see: the attribute values decoded.
    auto decoded = [](QString text) {
        text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        // The ampersand comes last. Decoded first, an escaped ampersand followed by "lt;" would
        // form a new entity and then turn into an angle bracket that the text never held.
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        return text;
    };
    FrameValues v = bare();
    // The id mixes quotes, angle brackets, an ampersand and a backslash, then goes on with text
    // that would run as script if the quoted argument ended early.
    v.id = QStringLiteral("frame#a'b\"c<d>e&f\\g');alert(1);//");
    v.fontFamily = QStringLiteral("O'Brien (Sans");
    v.textAlign = QStringLiteral("left;position:static");
    v.textColour = QStringLiteral("#ff0000\"");
    v.backgroundImage = QStringLiteral("/w/it's (1).gif");
    const QString markup = buildFrameMarkup(v);
    // The markup has exactly its three attributes, each closed where it should be.
    static const QRegularExpression shape(QStringLiteral(
        "^<div id='([^'<>\"]*)' onMouseDown=\"([^\"<>']*(?:'[^\"<>']*)*)\" style='([^'<>]*)'></div>$"));
    // The pattern is anchored at both ends and each group excludes the quote that closes its
    // attribute, so it fails if a value breaks out or adds an attribute. The middle group may
    // contain apostrophes, because the handler is double-quoted and passes the id as a script
    // string in single quotes.
    const QRegularExpressionMatch m = shape.match(markup);
    ASSERT_TRUE(m.hasMatch()) << markup.toStdString();
    EXPECT_EQ(decoded(m.captured(1)), v.id);
    EXPECT_TRUE(m.captured(2).startsWith(QStringLiteral("selectFromVB('frame#a\\u0027b\\u0022c\\u003cd\\u003ee\\u0026f\\\\g\\u0027);alert(1);//');")))
        << m.captured(2).toStdString();
    const QString style = decoded(m.captured(3));
    EXPECT_TRUE(style.contains(QStringLiteral("font-family:\"O'Brien (Sans\";"))) << style.toStdString();
    EXPECT_TRUE(style.contains(QStringLiteral("text-align:\"left;position:static\";"))) << style.toStdString();
    EXPECT_TRUE(style.contains(QStringLiteral("color:\"#ff0000\\\"\";"))) << style.toStdString();
    EXPECT_TRUE(style.contains(QStringLiteral("background-image: url(\"/w/it's (1).gif\");"))) << style.toStdString();
    // The position survives whatever came before it.
    EXPECT_TRUE(style.contains(QStringLiteral(";position:absolute;left:10px;top:20px;width:300px;height:100px;")));
}

TEST(Escaping, CssValuesIdentifiersAndUrls)
{
    const struct {
        QString in;
        QString value;      // cssValue
        QString identifier; // cssIdentifier
        QString url;        // cssUrlReference
    } rows[] = {
        {"Arial", "Arial", "Arial", "url(Arial)"},
        {"Main_Heading_Text", "Main_Heading_Text", "Main_Heading_Text", "url(Main_Heading_Text)"},
        {"Arial, 'Helvetica', sans-serif", "Arial, 'Helvetica', sans-serif", "Arial\\,\\ \\'Helvetica\\'\\,\\ sans-serif",
         "url(\"Arial, 'Helvetica', sans-serif\")"},
        {"O'Brien", "\"O'Brien\"", "O\\'Brien", "url(\"O'Brien\")"},
        {"a(b", "\"a(b\"", "a\\(b", "url(\"a(b\")"},
        {"x} body{color:red", "\"x} body{color:red\"", "x\\}\\ body\\{color\\:red", "url(\"x} body{color:red\")"},
        {"back\\slash\"", "\"back\\\\slash\\\"\"", "back\\\\slash\\\"", "url(\"back\\\\slash\\\"\")"},
        {"1st", "1st", "\\31 st", "url(1st)"},
        {"-2", "-2", "-\\32 ", "url(-2)"},
        {"tab\there", "\"tab\\9 here\"", "tab\\9 here", "url(\"tab\\9 here\")"},
        {"Images/a b.gif", "Images/a b.gif", "Images\\/a\\ b\\.gif", "url(\"Images/a b.gif\")"},
        {QString::fromUtf16(u"caf\u00e9"), QString::fromUtf16(u"caf\u00e9"), QString::fromUtf16(u"caf\u00e9"),
         QString::fromUtf16(u"url(caf\u00e9)")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.in.toStdString());
        // Text that already works as a CSS value passes unchanged, such as a font list with paired
        // quotes. An unpaired quote or bracket, a brace or a tab puts the whole value in double
        // quotes, with backslashes and double quotes inside it escaped.
        EXPECT_EQ(cssValue(row.in), row.value);
        // An identifier cannot begin with a digit, even after a hyphen, so that digit is written
        // as its hex code and a space that ends it: "1st" becomes "\31 st" because 1 is U+0031.
        // Spaces, commas, quotes and brackets get a backslash, a tab becomes "\9 ", and é stays as
        // it is.
        EXPECT_EQ(cssIdentifier(row.in), row.identifier);
        // Quoting starts earlier here than in cssValue(): the space in "Images/a b.gif" is enough
        // to put the address in quotes, though the same text is left alone as a value.
        EXPECT_EQ(cssUrlReference(row.in), row.url);
        // A quoted value is itself sound: a second pass changes nothing.
        EXPECT_EQ(cssValue(cssValue(row.in)), cssValue(row.in));
    }
}

TEST(Escaping, AFrameNameIsTextInItsContent)
{
    const FrameContent c = contentRules(QStringLiteral("frame#<img src=x onerror=alert(1)>"), P, L);
    // buildFrameMarkup() inserts content unchanged, so the angle brackets have to be turned into
    // entities here, where the name taken from the id becomes content. The parentheses and the
    // equals sign need no change in plain text.
    EXPECT_EQ(c.content, QStringLiteral("&lt;img src=x onerror=alert(1)&gt;"));
}
