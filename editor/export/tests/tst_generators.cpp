/*
 * Checks the text that goes into a template package: stylesheets, descriptor and script class,
 * made from element records without a browser. Whole outputs are held against golden files, while
 * tables of small inputs pin down rounding, selector escaping and sizes. One test goes through the
 * package writer and reads its script back from disk. The later tests evaluate the generated
 * script in a JavaScript engine, where stub classes must be loaded before the script, and inspect
 * the data its init method registers.
 */
#include "exporterror.h"
#include "exportfunctions.h"
#include "goldenfiles.h"
#include "packagewriter.h"
#include "scripteddialogservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QJSEngine>
#include <QRegularExpression>

using namespace lmf::editor;
using namespace lmf::editor::exportFunctions;
using exporttest::expectGolden;
using exporttest::loadRecords;

namespace {

// The script that the package writer makes with default settings is compared with the same golden
// file as the one made with this host, so the two hosts must stay equal.
const QString kHost = QStringLiteral("http://download.macromedia.com");

ElementRecord viewer(const QString &width, const QString &height)
{
    ElementRecord r;
    r.id = QStringLiteral("frame#Viewer");
    r.width = width;
    r.height = height;
    return r;
}

} // namespace

TEST(Generators, SampleDocumentMatchesTheGoldenFiles)
{
    const QList<ElementRecord> records = loadRecords(QStringLiteral("sample/document.json"));
    // loadRecords gives an empty list for text that is no JSON list, so the count catches a bad
    // sample before anything is compared with the golden files.
    ASSERT_EQ(records.size(), 8);
    expectGolden(layoutStylesheet(records), QStringLiteral("sample/Layout.css"));
    expectGolden(lookStylesheet(records), QStringLiteral("sample/Look.css"));
    expectGolden(templateDescriptor(QStringLiteral("Harbour"), records), QStringLiteral("sample/Harbour.xml"));
    expectGolden(templateScript(QStringLiteral("Harbour"), kHost), QStringLiteral("sample/Harbour.js"));
}

// One viewer record is enough here; the layout does not require the other frames. The nine lines
// are the selector, seven properties and the closing brace, and the properties come in a fixed
// order that differs from the order in which the fields are set below.
TEST(Generators, ViewerAloneGivesANineLineRuleBeforeTheTail)
{
    ElementRecord frame = viewer(QStringLiteral("552px"), QStringLiteral("288px"));
    frame.left = QStringLiteral("20px");
    frame.top = QStringLiteral("40px");
    frame.visibility = QStringLiteral("visible");
    frame.zIndex = QStringLiteral("0");
    const QString text = layoutStylesheet({frame});
    EXPECT_TRUE(text.startsWith(QStringLiteral("#viewerLayer {\r\n\twidth:552px;\r\n\theight:288px;\r\n\tleft:20px;\r\n"
                                               "\ttop:40px;\r\n\tz-index:0;\r\n\tvisibility:visible;\r\n"
                                               "\tposition:absolute;\r\n}\r\n\r\n#debugLayer {\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("#waitLayer {\r\n\twidth:200px;\r\n}\r\n")));
}

// The number at the start of the text is rounded, and when the rounded value is odd, 1 is taken
// from the unrounded one. So 100.6 rounds to 101 and becomes 99.6, while 553.5 rounds to 554 and
// stays. Halves go to the even neighbour: 552.5 counts as 552 and is kept, where rounding up to
// 553 would give 551.5. Text without a number gives 0.
TEST(Generators, WidthIsMadeEven)
{
    const struct {
        const char *width;
        const char *written;
    } rows[] = {
        {"101px", "100"}, {"552px", "552"},   {"300px", "300"},     {"301px", "300"},
        {"0px", "0"},     {"1px", "0"},       {"auto", "0"},        {"552.5px", "552.5"}, // 552.5 rounds to 552
        {"553.5px", "553.5"},                 // rounds to 554
        {"100.6px", "99.6"},                  // rounds to 101
        {"  7px", "6"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(decimalText(evenWidth(QLatin1String(row.width))), QLatin1String(row.written)) << row.width;
}

// The text frame# is replaced by the selector mark and whatever stands before it is kept, hence
// my_#A. Only the exact name Viewer turns into viewerLayer, and only in the layout; Viewer_Frame
// is left alone.
TEST(Generators, SelectorsOfFrameIds)
{
    // Characters with a meaning in CSS get a backslash. A leading digit cannot be escaped that
    // way, so 9 is written as its code point, 39 in hex, and the space after it ends the escape
    // rather than being part of the name.
    const struct {
        const char *id;
        const char *layout;
        const char *look;
    } rows[] = {
        {"frame#Main_Heading_Text", "#Main_Heading_Text", ".Main_Heading_Text"},
        {"frame#User_Defined_Frame_9", "#User_Defined_Frame_9", ".User_Defined_Frame_9"},
        {"frame#Viewer", "#viewerLayer", ".Viewer"},
        {"frame#Viewer_Frame", "#Viewer_Frame", ".Viewer_Frame"},
        {"my_frame#A", "my_#A", "my_.A"},
        // A name cannot write rules of its own.
        {"frame#x{} body{color:red}", "#x\\{\\}\\ body\\{color\\:red\\}", ".x\\{\\}\\ body\\{color\\:red\\}"},
        {"frame#a;b/c(d)", "#a\\;b\\/c\\(d\\)", ".a\\;b\\/c\\(d\\)"},
        {"frame#9lives", "#\\39 lives", ".\\39 lives"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(layoutSelector(QLatin1String(row.id)), QLatin1String(row.layout)) << row.id;
        EXPECT_EQ(lookSelector(QLatin1String(row.id)), QLatin1String(row.look)) << row.id;
    }
}

// The four listed elements are required: each pass takes one away from the full sample, and the
// generator must throw rather than write a stylesheet without it.
TEST(Generators, LookNeedsTheBodyAndTheThreeTextFrames)
{
    const QList<ElementRecord> full = loadRecords(QStringLiteral("sample/document.json"));
    for (const char *id : {"bodyId", "frame#Main_Heading_Text", "frame#Sub_Heading_Text", "frame#General_Text"}) {
        QList<ElementRecord> records = full;
        records.removeIf([&](const ElementRecord &r) { return r.id == QLatin1String(id); });
        EXPECT_THROW(lookStylesheet(records), ExportError) << id;
    }
    // Element ids are looked up ignoring letter case, as the document does.
    QList<ElementRecord> records = full;
    // Relies on the body being the sample's first record; otherwise the exact id would still be
    // present and the check would prove nothing.
    records.first().id = QStringLiteral("BODYID");
    EXPECT_NO_THROW(lookStylesheet(records));
}

// Sizes go into the descriptor as plain numbers without px, fractions kept, so 576.25px gives
// 576.25. An empty size is written as 0, but a missing viewer record throws.
TEST(Generators, DescriptorCarriesTheViewerSize)
{
    const struct {
        const char *width;
        const char *height;
        const char *widthValue;
        const char *heightValue;
    } rows[] = {
        {"552px", "288px", "552", "288"},
        {"552.5px", "288px", "552.5", "288"},
        {"1104px", "576.25px", "1104", "576.25"},
        {"", "", "0", "0"},
    };
    for (const auto &row : rows) {
        const QStringList lines = templateDescriptor(QStringLiteral("Harbour"), {viewer(QLatin1String(row.width),
                                                                                        QLatin1String(row.height))})
                                      .split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 8); // seven lines, each ended with CR LF
        EXPECT_EQ(lines[4], QStringLiteral("<string name=\"ViewerLayerWidth\" value=\"%1\"/>").arg(QLatin1String(row.widthValue)));
        EXPECT_EQ(lines[5], QStringLiteral("<string name=\"ViewerLayerHeight\" value=\"%1\"/>").arg(QLatin1String(row.heightValue)));
    }
    EXPECT_THROW(templateDescriptor(QStringLiteral("Harbour"), QList<ElementRecord>{}), ExportError);
}

TEST(Generators, TwoExportsUnderOneNameDifferOnlyInTheViewerSize)
{
    const QStringList first =
        templateDescriptor(QStringLiteral("Harbour"), {viewer(QStringLiteral("552px"), QStringLiteral("288px"))})
            .split(QStringLiteral("\r\n"));
    const QStringList second =
        templateDescriptor(QStringLiteral("Harbour"), {viewer(QStringLiteral("828px"), QStringLiteral("432px"))})
            .split(QStringLiteral("\r\n"));
    ASSERT_EQ(first.size(), second.size());
    for (qsizetype i = 0; i < first.size(); ++i) {
        const bool sizeLine = i == 4 || i == 5; // lines 5 and 6
        // The comparison works both ways: a size line that stays the same fails as much as another
        // line that changes.
        EXPECT_EQ(first[i] != second[i], sizeLine) << "line " << i + 1;
    }
    // The script class reads nothing from the document: packages written for
    // the two documents hold the same script class, the sample's.
    QTemporaryDir work;
    lmf::dialogs::ScriptedDialogService dialogs;
    dialogs.setMainVal(lmf::dialogs::OverwriteNoToAll); // no image copies are asked about
    QStringList scripts;
    ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("program/images/buttons/black_glass"))));
    for (const QString &width : {QStringLiteral("552px"), QStringLiteral("828px")}) {
        // Each width gets its own target folder, so the second package does not land on top of the
        // first.
        const QString folder = work.filePath(width);
        ASSERT_TRUE(QDir().mkpath(folder));
        QStringList console;
        // The callback holds console by reference; both live for one pass of the loop, and the
        // lines are shown only when the script cannot be opened.
        PackageWriter writer(dialogs, [&](const QString &line) { console.append(line); },
                             work.filePath(QStringLiteral("program")), ExportSettings());
        QList<ElementRecord> records = loadRecords(QStringLiteral("sample/document.json"));
        for (ElementRecord &record : records) {
            if (record.id == QLatin1String("frame#Viewer"))
                record.width = width;
        }
        // The records come through a callback that returns a copy, and the package lands in a
        // folder named after the template below the target.
        writer.write(folder, QStringLiteral("Harbour"), QStringLiteral("black_glass"), [&] { return records; });
        QFile script(folder + QStringLiteral("/Harbour/Harbour.js"));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly))
            << script.fileName().toStdString() << ": " << console.join(' ').toStdString();
        scripts.append(QString::fromLatin1(script.readAll()));
    }
    EXPECT_EQ(scripts.at(0), scripts.at(1));
    expectGolden(scripts.at(0), QStringLiteral("sample/Harbour.js"));
    // Neither the viewer widths nor the height may turn up in the script, as that would mean it
    // had taken something from the document.
    for (const char *size : {"552", "828", "288"})
        EXPECT_FALSE(scripts.at(0).contains(QLatin1String(size))) << size;
}

// Line indexes count from 0, and the final CR LF makes the last entry empty, so the last real line
// is at size minus 2. That line closes the commented example at the end of the script.
TEST(Generators, ScriptNamesTheTemplate)
{
    const QStringList lines = templateScript(QStringLiteral("Kestrel"), kHost).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[1], " * Kestrel.js");
    EXPECT_EQ(lines[8], "Kestrel.prototype = new Template();");
    EXPECT_EQ(lines[9], "Kestrel.prototype.constructor = Kestrel;");
    EXPECT_EQ(lines[10], "Kestrel.superclass = Template.prototype;");
    EXPECT_EQ(lines[15], "function Kestrel()");
    EXPECT_EQ(lines[23], "Kestrel.prototype.init = function(path,vellora)");
    EXPECT_EQ(lines.last(), QString()); // the text ends with CR LF
    EXPECT_EQ(lines[lines.size() - 2], " */");
    EXPECT_FALSE(templateScript(QStringLiteral("Kestrel"), kHost).contains(QStringLiteral("Harbour")));
}

namespace {

// The viewer's runtime classes, just enough to run a template's init method.
const char *const kRuntimeStubs = R"(
function Template() {}
Template.prototype.registerUsingDefaultData = function(path, vellora, data) {
    this.registered = {path: path, vellora: vellora, data: data};
};
function RemoteButton() {}
function MuteButton() {}
function Button() {}
)";

// gtest builds a new fixture object for each test, so each one starts with a fresh engine and no
// variables from another test.
class ScriptClass : public ::testing::Test
{
protected:
    // The script engine needs an application object; these tests have no window.
    static void SetUpTestSuite()
    {
        // Qt keeps a reference to argc and uses argv for as long as the application object lives,
        // so all of these are static. The null entry ends argv and is not counted in argc.
        static int argc = 1;
        static char name[] = "editor_export_tests";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }

    void SetUp() override
    {
        // The host is not the default one, so the test of the viewer data can tell that the
        // setting was used.
        script = templateScript(QStringLiteral("Harbour"), QStringLiteral("https://cabs.example.org"));
        // Must come before the script, which creates a Template for the prototype as soon as it is
        // evaluated.
        ASSERT_FALSE(engine.evaluate(QLatin1String(kRuntimeStubs)).isError());
    }

    // Runs code in the global scope, so a var set in one call can be used in the next. A script
    // error is reported with its code, but the test goes on with the error value.
    QJSValue eval(const QString &code)
    {
        const QJSValue value = engine.evaluate(code);
        EXPECT_FALSE(value.isError()) << code.toStdString() << ": " << value.toString().toStdString();
        return value;
    }

    QJSEngine engine;
    QString script;
};

} // namespace

TEST_F(ScriptClass, ParsesAsJavaScript)
{
    // A function that is never called: the engine parses the text only.
    const QJSValue parsed = engine.evaluate(QStringLiteral("(function(){\n") + script + QStringLiteral("\n})"));
    // The wrapper takes up the first line, so a reported line number is one higher than the line
    // in the script.
    EXPECT_FALSE(parsed.isError()) << parsed.toString().toStdString() << " at line "
                                   << parsed.property(QStringLiteral("lineNumber")).toInt();
    EXPECT_TRUE(parsed.isCallable());

    const QJSValue broken = engine.evaluate(QStringLiteral("(function(){\n") + script.left(script.indexOf(QStringLiteral("viewerData")))
                                            + QStringLiteral("\n})"));
    EXPECT_TRUE(broken.isError()) << "the check must see a cut-off script";
}

TEST_F(ScriptClass, InitHandsTheViewerItsData)
{
    eval(script);
    // init passes the data to registerUsingDefaultData, whose stub keeps it in t.registered; the
    // checks read it there.
    eval(QStringLiteral("var t = new Harbour(); t.init('pkg/', 'theVellora'); var d = t.registered.data;"));
    EXPECT_TRUE(eval(QStringLiteral("t instanceof Template && Harbour.superclass === Template.prototype")).toBool());
    EXPECT_EQ(eval(QStringLiteral("t.registered.path + '|' + t.registered.vellora")).toString(), "pkg/|theVellora");
    // Joined keys also pin the order in which the script lists them, since the engine keeps the
    // order of insertion.
    EXPECT_EQ(eval(QStringLiteral("Object.keys(d).join()")).toString(),
              "layers,remoteToolbar,iconData,buttonData,viewerData");
    EXPECT_EQ(eval(QStringLiteral("Object.keys(d.layers).join() + ':' + Object.keys(d.layers.testLayer).length")).toString(),
              "testLayer:0");
    EXPECT_EQ(eval(QStringLiteral("d.remoteToolbar.img.nodeType + ' ' + d.remoteToolbar.img.url")).toString(),
              "Resource Images/tooldesc_blank.gif");
    EXPECT_EQ(eval(QStringLiteral("d.remoteToolbar.format({img: 'Images/x.gif'})")).toString(),
              "<img name=\"toolbarRemote\" src=\"Images/x.gif\">");
    EXPECT_EQ(eval(QStringLiteral("Object.keys(d.iconData).map(function(k){return k+'='+d.iconData[k].url;}).join()")).toString(),
              "floorplan=Images/icon_floorplan_floorplan.gif,pano=Images/icon_floorplan_panorama.gif,"
              "video=Images/icon_floorplan_animated_seq.gif,obj3d=Images/icon_floorplan_3dobject.gif,"
              "still=Images/icon_floorplan_still.gif");
}

TEST_F(ScriptClass, TwentyButtonsWithTheirFieldsAndActions)
{
    eval(script);
    // describe() turns one entry into a line of field=value pairs in the order they were set. A
    // constructor appears by its function name, actions as JSON text and a resource as its node
    // type and address, so help gives actions={} and image=Resource:Images/button_help.gif.
    eval(QStringLiteral("var t = new Harbour(); t.init('', ''); var b = t.registered.data.buttonData;"
                        "function describe(k) { var e = b[k], out = [];"
                        "  for (var f in e) {"
                        "    var v = e[f];"
                        "    if (typeof v === 'function') v = v.name;"
                        "    else if (f === 'actions') v = JSON.stringify(v);"
                        "    else if (v && v.nodeType) v = v.nodeType + ':' + v.url;"
                        "    out.push(f + '=' + v); }"
                        "  return out.join(' '); }"));
    EXPECT_EQ(eval(QStringLiteral("Object.keys(b).join()")).toString(),
              "genericButtonLeft,genericButtonMid,genericButtonRight,leftEnd,rightEnd,toolBarBackground,mute,"
              "zoomOut,zoomIn,help,left,stop,right,enlarge,toolbarGuidedTour,overview,thumbnails,"
              "templateGuidedTour,print,email");
    // The rows sample the different shapes of entry: bare pictures, toolbar buttons with a remote
    // picture, the mute button with its extra states, and entries that use Button with a width of
    // 66.
    const struct {
        const char *entry;
        const char *fields;
    } rows[] = {
        {"genericButtonLeft", "ctor=RemoteButton image=Resource:Images/blank_button_left.gif"},
        {"toolBarBackground", "ctor=RemoteButton image=Resource:Images/button_background.gif"},
        {"mute",
         "ctor=MuteButton image=Resource:Images/button_sound.gif rolloverImage=Resource:Images/button_sound_on.gif "
         "muteImage=Resource:Images/button_sound_off.gif rolloverMuteImage=Resource:Images/button_sound_off_on.gif "
         "activeImage=Resource:Images/button_sound_ani2.gif rolloverActiveImage=Resource:Images/button_sound_ani2_on.gif "
         "width=32 height=18 remoteId=toolbarRemote remoteWidth=76 remoteHeight=18 "
         "remoteImage=Resource:Images/tooldesc_blank.gif remoteRolloverImage=Resource:Images/tooldesc_resumesound.gif "
         "actions={\"mute\":\"viewer\"}"},
        {"help",
         "ctor=RemoteButton image=Resource:Images/button_help.gif rolloverImage=Resource:Images/button_help_on.gif "
         "width=32 height=18 remoteId=toolbarRemote remoteWidth=76 remoteHeight=18 "
         "remoteImage=Resource:Images/tooldesc_blank.gif remoteRolloverImage=Resource:Images/tooldesc_help.gif "
         "actions={}"},
        {"enlarge",
         "ctor=RemoteButton image=Resource:Images/button_fullscreen.gif rolloverImage=Resource:Images/button_fullscreen_on.gif "
         "width=32 height=18 remoteId=toolbarRemote remoteWidth=76 remoteHeight=18 "
         "remoteImage=Resource:Images/tooldesc_blank.gif remoteRolloverImage=Resource:Images/tooldesc_fullscreen.gif "
         "actions={}"},
        {"toolbarGuidedTour",
         "ctor=RemoteButton image=Resource:Images/button_guidedtour.gif rolloverImage=Resource:Images/button_guidedtour_on.gif "
         "width=32 height=18 remoteId=toolbarRemote remoteWidth=76 remoteHeight=18 "
         "remoteImage=Resource:Images/tooldesc_blank.gif remoteRolloverImage=Resource:Images/tooldesc_guidedtour.gif "
         "actions={\"guidedTour\":\"viewer\"}"},
        {"thumbnails",
         "ctor=Button image=Resource:Images/e_thumbnails.gif rolloverImage=Resource:Images/e_thumbnails_on.gif "
         "width=66 height=18 actions={\"showThumbnails_Frame\":\"template\"}"},
        {"templateGuidedTour",
         "ctor=Button image=Resource:Images/e_movie.gif rolloverImage=Resource:Images/e_movie_on.gif "
         "width=66 height=18 actions={\"guidedTour\":\"viewer\"}"},
        {"email",
         "ctor=Button image=Resource:Images/e_email.gif rolloverImage=Resource:Images/e_email_on.gif "
         "width=66 height=18 actions={\"showEmailLayer\":\"template\"}"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(eval(QStringLiteral("describe('%1')").arg(QLatin1String(row.entry))).toString(),
                  QLatin1String(row.fields));
}

TEST_F(ScriptClass, ViewerDataUsesTheDownloadHostSetting)
{
    eval(script);
    eval(QStringLiteral("var t = new Harbour(); t.init('', ''); var v = t.registered.data.viewerData;"));
    EXPECT_EQ(eval(QStringLiteral("Object.keys(v).join()")).toString(), "Flash,Java");
    EXPECT_EQ(eval(QStringLiteral("v.Flash.viewerObject.attributes.classid")).toString(),
              "clsid:D27CDB6E-AE6D-11cf-96B8-444553540000");
    // The host is followed directly by a path that starts with a slash, which is why the setting
    // must not end in one.
    EXPECT_EQ(eval(QStringLiteral("v.Flash.viewerObject.attributes.codebase")).toString(),
              "https://cabs.example.org/pub/shockwave/cabs/flash/swflash.cab#version=6,0,0,0");
    EXPECT_EQ(eval(QStringLiteral("var p = v.Flash.viewableTypes.pano.extra;"
                                  "p.onError.nodeType + ' ' + p.onError.code + ' ' + p.hotspotSound.nodeType + ' '"
                                  "+ p.hotspotSound.url")).toString(),
              "Callback function(err){alert('ERROR:'+err);} Resource Images/clip1.mp3");
    EXPECT_EQ(eval(QStringLiteral("v.Java.viewerObject.attributes.archive + ' ' + Object.keys(v.Java.viewableTypes).length"))
                  .toString(),
              "Orvanto.zip,jl1.0.jar 0");
}

TEST_F(ScriptClass, CommentedExampleWorksWhenEnabled)
{
    eval(script);
    EXPECT_TRUE(eval(QStringLiteral("typeof Harbour.prototype.getTestLayerContent")).toString() == "undefined");

    // The example is the last comment block. Its opening mark is 7 characters long with both line
    // ends, so the text starts at open + 7 and runs for close - open - 7 characters, leaving out
    // both marks.
    const qsizetype open = script.indexOf(QStringLiteral("\r\n /*\r\n"));
    const qsizetype close = script.lastIndexOf(QStringLiteral("\r\n */\r\n"));
    ASSERT_GT(open, 0);
    ASSERT_GT(close, open);
    // Evaluated after the script, because the block builds on the Harbour class defined there.
    eval(script.mid(open + 7, close - open - 7));
    const QString html = eval(QStringLiteral("new Harbour().getTestLayerContent(false, {})")).toString();
    for (const char *piece : {"name=\"testForm\"", "name=\"layerName\"", "value=\"View HTML\"", "'No such layer'",
                              "name=\"evalForm\"", "name=\"expression\"", "value=\"Evaluate\"", "theVellora.unLoad()",
                              "name=\"changeSizeForm\"", "name=\"w\"", "name=\"h\"", "value=\"changeSize\"",
                              "'innerAppletLayer'"})
        EXPECT_TRUE(html.contains(QLatin1String(piece))) << piece;
}
