/*
 * Drives Document and Element through a real WebBrowser and checks what the page gives back. The
 * fixture loads one sample page into a new browser for each test, so a change made by one test
 * does not reach the next. Most tests then look up an element, write or call something, and read
 * the result at once, relying on each call having finished when it returns. Status texts are the
 * exception: they arrive later through the event loop, so that test has to wait for them.
 */
#include "webbrowser.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lmf::browser;

namespace {

// The first frame mixes bare numbers, odd spacing and upper-case colours to exercise the legacy
// forms. The second has no z-index, so it shows the answer for an unset one. Of the functions,
// addMarkup rewrites the whole body, fail always throws, and say assigns each comma-separated part
// to window.status and returns the number of parts.
const char *const kPage = R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd"><html>
<head><script type="text/javascript">
function addMarkup(text) { document.getElementById('bodyId').innerHTML += text; }
function fail(text) { throw new Error('failed: ' + text); }
function say(text) { var parts = text.split(','); for (var i = 0; i < parts.length; ++i) window.status = parts[i]; return parts.length; }
</script></head>
<body id='bodyId'>
<div id='pageSize' style='padding:0px;position:absolute;left:0px;top:0px;width:800px;height:600px;border:1px solid #666666;z-index:0;'></div>
<div id='frame#Main_Heading_Text' style='color:#FF0000;font-size:11;padding:5px ;position:absolute;left:20px;top:30px;width:300px;height:100px;border:1 solid #000000;background-color:#FFFFFF;layer-background-color:#FFFFFF;background-image: url(/no where/pic.gif);z-index: 3;visibility: visible;overflow:hidden;'>Main Heading Text</div>
<div id='frame#General_Text' style='left:5px;top:6px;width:7px;height:8px;color:rgb(0, 128, 255)'>General</div>
</body></html>)";

class DocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browser.resize(1000, 700);
        browser.show();
        // writePage returns only after the page has loaded and its markup is normalised, so a test
        // body can read styles straight away.
        browser.writePage(QString::fromUtf8(kPage), QUrl::fromLocalFile(QDir::tempPath() + '/'));
    }
    Document &doc() { return browser.document(); }

    WebBrowser browser;
};

} // namespace

// Style names are given in mixed case on purpose. The two empty answers at the end of the table
// show that a style the element does not set reads as empty, not as the value the browser would
// render with.
TEST_F(DocumentTest, ReadsAnswerInTheLegacyForms)
{
    struct Row { const char *name; const char *expected; };
    const Row rows[] = {
        {"LEFT", "20px"},
        {"FontSize", "11px"},                  // bare number in markup is pixels
        {"padding", "5px"},
        {"color", "#ff0000"},                  // colours as #rrggbb
        {"backgroundcolor", "#ffffff"},
        {"border", "1px solid #000000"},       // shorthand composed
        {"borderWidth", "1px"},
        {"borderStyle", "solid"},
        {"bordercolor", "#000000"},
        {"zindex", "3"},
        {"backgroundImage", "url(/no where/pic.gif)"}, // no quotes
        {"visibility", "visible"},
        {"fontWeight", ""},
        {"textDecoration", ""},
    };
    Element frame = doc().element(QStringLiteral("frame#Main_Heading_Text"));
    for (const Row &row : rows)
        EXPECT_EQ(frame.style(QString::fromLatin1(row.name)).toStdString(), row.expected) << row.name;

    // 128 is hex 80 and 255 is hex ff, so rgb(0, 128, 255) reads as #0080ff.
    EXPECT_EQ(doc().element(QStringLiteral("frame#General_Text")).style(QStringLiteral("color")), "#0080ff");
    EXPECT_EQ(doc().element(QStringLiteral("frame#General_Text")).style(QStringLiteral("zIndex")), "0");
}

// Each row writes one style and reads it back before the next row runs. A bare number gains px
// whether it comes as an int or as text, but zIndex 7 stays 7 because it is not a length. In the
// border shorthand only the width changes, from 2 to 2px, and a null string clears the colour.
TEST_F(DocumentTest, WritesTakeBareNumbersAsPixels)
{
    struct Row { const char *name; QVariant value; const char *expected; };
    const Row rows[] = {
        {"fontsize", 14, "14px"},
        {"Left", QStringLiteral("25"), "25px"},
        {"width", QStringLiteral("31px"), "31px"},
        {"zIndex", 7, "7"},
        {"backgroundColor", QStringLiteral("#FF8800"), "#ff8800"},
        {"border", QStringLiteral("2 solid #00ff00"), "2px solid #00ff00"},
        {"backgroundImage", QStringLiteral("url(/my pics/a(1).gif)"), "url(/my pics/a(1).gif)"},
        {"textDecoration", QStringLiteral("underline"), "underline"},
        {"color", QString(), ""},
    };
    Element frame = doc().element(QStringLiteral("FRAME#general_text"));
    for (const Row &row : rows) {
        const QString name = QString::fromLatin1(row.name);
        frame.setStyle(name, row.value);
        EXPECT_EQ(frame.style(name).toStdString(), row.expected) << row.name;
    }
    // The batch form follows the same pixel rule for an int and for text.
    frame.setStyles({{QStringLiteral("top"), 40}, {QStringLiteral("height"), QStringLiteral("50")}});
    EXPECT_EQ(frame.style(QStringLiteral("top")), "40px");
    EXPECT_EQ(frame.style(QStringLiteral("height")), "50px");
}

// Lookup by id ignores case while hasExactId does not, so PAGESIZE exists as an element but not as
// an exact id. Asking whether a missing element exists is harmless; reading a style from it
// throws, and so does an unknown style name on an element that is there.
TEST_F(DocumentTest, ElementsAreFoundIgnoringCaseInDocumentOrder)
{
    EXPECT_EQ(doc().element(QStringLiteral("PageSize")).id(), "pageSize");
    EXPECT_TRUE(doc().element(QStringLiteral("PAGESIZE")).exists());
    EXPECT_FALSE(doc().hasExactId(QStringLiteral("PAGESIZE")));
    EXPECT_TRUE(doc().hasExactId(QStringLiteral("pageSize")));
    EXPECT_FALSE(doc().element(QStringLiteral("nothing")).exists());
    EXPECT_THROW(doc().element(QStringLiteral("nothing")).style(QStringLiteral("left")), DocumentError);
    EXPECT_THROW(doc().element(QStringLiteral("pageSize")).style(QStringLiteral("noSuchProperty")), DocumentError);

    const QStringList ids = doc().ids();
    ASSERT_EQ(ids.size(), doc().length());
    // Elements ahead of the body, such as the head and its script, take up indexes too, so the
    // body's place is looked up instead of assumed.
    const int body = int(ids.indexOf(QStringLiteral("bodyId")));
    ASSERT_GE(body, 0);
    EXPECT_EQ(ids.mid(body), (QStringList{"bodyId", "pageSize", "frame#Main_Heading_Text", "frame#General_Text"}));
    EXPECT_EQ(doc().element(body + 1).id(), "pageSize");
    // Indexes start at 0, so the size of the list is the first index with no element.
    EXPECT_FALSE(doc().element(int(ids.size())).exists());
}

TEST_F(DocumentTest, MarkupIsParsedAtOnceAndReadTheLegacyWay)
{
    Element frame = doc().element(QStringLiteral("frame#General_Text"));
    // The 9 is read as 9px and the 2 as 2px. The style call gives the colour as #123456, while
    // innerHTML at the end of this test gives the browser's own spelling, rgb(18, 52, 86), as hex
    // 12, 34 and 56 are 18, 52 and 86.
    frame.setInnerHTML(QStringLiteral("<span id='inner' style='font-size:9;border:2 solid #123456'>x</span>"));
    EXPECT_EQ(doc().element(QStringLiteral("inner")).style(QStringLiteral("fontSize")), "9px");
    EXPECT_EQ(doc().element(QStringLiteral("inner")).style(QStringLiteral("border")), "2px solid #123456");

    // Appending to the body's innerHTML replaces every element in it. The frame variable still
    // works afterwards because an Element keeps only its id and searches again on each use.
    doc().callFunction(QStringLiteral("addMarkup"),
                       QStringLiteral("<div id='frame#User_Defined_Frame_9' style='left:10;top:11;width:12;height:13'>new</div>"));
    Element added = doc().element(QStringLiteral("frame#user_defined_frame_9"));
    EXPECT_EQ(added.innerHTML(), "new");
    EXPECT_EQ(added.style(QStringLiteral("height")), "13px");
    // The body was parsed again; earlier frames kept their markup and styles.
    EXPECT_EQ(frame.innerHTML(), "<span id=\"inner\" style=\"font-size: 9px; border: 2px solid rgb(18, 52, 86);\">x</span>");
}

// The return value of a page function comes back to the caller, here the 3 parts of a,b,c. A
// function that throws and a name that does not exist both end in DocumentError, and the text of
// the page's own error is kept in the message.
TEST_F(DocumentTest, PageFunctionsRunAndReportErrors)
{
    EXPECT_EQ(doc().callFunction(QStringLiteral("say"), QStringLiteral("a,b,c")).toInt(), 3);
    EXPECT_THROW(doc().callFunction(QStringLiteral("fail"), QStringLiteral("x")), DocumentError);
    EXPECT_THROW(doc().callFunction(QStringLiteral("noSuchFunction"), QString()), DocumentError);
    try {
        doc().callFunction(QStringLiteral("fail"), QStringLiteral("why"));
    } catch (const DocumentError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("failed: why"))) << e.what();
    }
}

TEST_F(DocumentTest, SnapshotReadsTheWholePageInOneCall)
{
    // The filter leaves out bodyId and pageSize, whose ids do not contain frame#. The styles come
    // back in the order asked for, not in the order of the markup.
    const QList<ElementSnapshot> frames = doc().snapshot(
        {QStringLiteral("left"), QStringLiteral("ZINDEX"), QStringLiteral("color")}, QStringLiteral("frame#"), true);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].id, "frame#Main_Heading_Text");
    EXPECT_EQ(frames[0].styles, (QStringList{"20px", "3", "#ff0000"}));
    EXPECT_EQ(frames[0].innerHtml, "Main Heading Text");
    EXPECT_EQ(frames[1].styles, (QStringList{"5px", "0", "#0080ff"}));
    // With no filter, elements without an id are counted as well, which makes the size equal to
    // length.
    EXPECT_EQ(doc().snapshot({}).size(), doc().length());
}

// The first call queues one, an empty text and two. Handling one calls the page again, which adds
// three and another empty text behind those still waiting, so five texts arrive in all. An empty
// status text is an event like the others and must not be dropped.
TEST_F(DocumentTest, StatusTextsArriveInOrderAndNeverInsideACall)
{
    QStringList seen;
    int depth = 0, deepest = 0;
    bool insideCall = false, deliveredInsideCall = false;
    QObject::connect(&browser, &WebBrowser::statusTextChanged, &browser, [&](const QString &text) {
        deliveredInsideCall |= insideCall;
        deepest = std::max(deepest, ++depth);
        seen.append(text);
        if (text == QLatin1String("one")) {
            // A handler that calls into the page gets the texts that call
            // causes after it has returned, not inside itself.
            doc().callFunction(QStringLiteral("say"), QStringLiteral("three,"));
            EXPECT_EQ(seen.last(), "one");
        }
        --depth;
    });
    // The flag is up for the whole call, so a text delivered while the call runs the event loop
    // would be recorded by the handler.
    insideCall = true;
    doc().callFunction(QStringLiteral("say"), QStringLiteral("one,,two"));
    insideCall = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 5; }, 5000));
    EXPECT_EQ(seen, (QStringList{"one", "", "two", "three", ""}));
    EXPECT_FALSE(deliveredInsideCall);
    EXPECT_EQ(deepest, 1);
}

TEST_F(DocumentTest, PageTextLoadsProgramFolderImagesByAbsolutePath)
{
    QTemporaryDir programFolder;
    ASSERT_TRUE(QDir(programFolder.path()).mkpath(QStringLiteral("images")));
    // The file holds PNG data under a gif name, as the format is passed to save explicitly. The
    // unusual width of 17 lets the check below tell that this very image was loaded.
    QImage image(17, 9, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(programFolder.filePath(QStringLiteral("images/grid.gif")), "PNG"));
    const QString page = QStringLiteral("<html><body id='bodyId'><img id='pic' src='%1/images/grid.gif'>"
                                        "<div id='grid' style='background-image:url(%1/images/grid.gif)'></div></body></html>")
                             .arg(programFolder.path());
    browser.writePage(page, QUrl::fromLocalFile(programFolder.path() + '/'));
    // naturalWidth is 0 until the image is available, so it is polled for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return doc().evaluateInPage(QStringLiteral("document.getElementById('pic').naturalWidth")).toInt() == 17;
    }, 5000));
    // The path must come back as it was written, without a file scheme or quotes.
    EXPECT_EQ(doc().element(QStringLiteral("grid")).style(QStringLiteral("backgroundImage")),
              QStringLiteral("url(%1/images/grid.gif)").arg(programFolder.path()));
}
