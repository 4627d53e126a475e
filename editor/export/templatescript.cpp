/*
 * Builds two texts of a template package: the descriptor, a few lines of markup with the title and
 * viewer size, and the script class, JavaScript source with a constructor, an init method around
 * one large object literal, and a commented-out example. templateScript() passes one ScriptText
 * through the add functions, whose order matters: addHeader() opens the literal, the next three
 * write its members, and addClosing() ends it. Buttons and icons come from the constant tables, so
 * changing one is mostly a matter of editing a row.
 */
#include "exportfunctions.h"

#include "document.h"
#include "exporterror.h"
#include "templatemodel.h"

#include <array>

namespace lmf::editor::exportFunctions {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Collects lines indented by nesting depth, each ended with CR LF.
class ScriptText
{
public:
    // Puts `indent` spaces before the text and does not track braces: each caller passes its own
    // depth and has to close what it opens.
    void line(int indent, const QString &text) { m_text += QString(indent, QLatin1Char(' ')) + text + kCrLf; }
    void line(const QString &text) { line(0, text); }
    void empty() { m_text += kCrLf; }
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Indents of the data object's nesting levels.
constexpr int kMethod = 3;   // statements of the init method
// Each level is four columns deeper than the one above: 3, 7, 11, 15, 19, 23. The indents only
// shape the text; the nesting itself rests on the braces that the add functions write.
constexpr int kData = 7;     // members of the data object
constexpr int kMember = 11;  // members of layers, remoteToolbar and viewerData
constexpr int kEntry = 15;   // entries of iconData and buttonData
constexpr int kField = 19;   // fields of a button
constexpr int kAction = 23;  // entries of a button's actions

// A resource node of a button image: the path in apostrophes.
QString buttonNode(const char *fileName)
{
    // Adds the folder itself, so the tables hold bare names: "button_stop.gif" becomes
    // 'Images/button_stop.gif'. The name is not escaped and must hold no apostrophe.
    return QStringLiteral("{nodeType:\"Resource\",url:'Images/") + QLatin1String(fileName) + QStringLiteral("'}");
}

// A resource node of an icon: the path in double quotes.
QString iconNode(const char *path)
{
    // Adds no folder, unlike buttonNode(); the paths in kIcons already start with "Images/".
    return QStringLiteral("{nodeType:\"Resource\",url:\"") + QLatin1String(path) + QStringLiteral("\"}");
}

// One member of iconData: `entry` becomes the JavaScript key, `path` the image's URL.
struct Icon {
    const char *entry;
    const char *path;
};

// Rows are written in this order. The size has to follow the number of rows, here and in the
// tables below: too many rows do not compile, while too large a size leaves entries with null
// pointers.
constexpr std::array<Icon, 5> kIcons = {{
    {"floorplan", "Images/icon_floorplan_floorplan.gif"},
    {"pano", "Images/icon_floorplan_panorama.gif"},
    {"video", "Images/icon_floorplan_animated_seq.gif"},
    {"obj3d", "Images/icon_floorplan_3dobject.gif"},
    {"still", "Images/icon_floorplan_still.gif"},
}};

// Pieces of the toolbar's background and frame: a constructor and an image.
struct PlainButton {
    // The key in buttonData. The constructor is the same for all rows and is written by
    // addButtonData(), which gives these buttons no actions field.
    const char *entry;
    const char *image;
};

constexpr std::array<PlainButton, 6> kPlainButtons = {{
    {"genericButtonLeft", "blank_button_left.gif"},
    {"genericButtonMid", "blank_button_middle.gif"},
    {"genericButtonRight", "blank_button_right.gif"},
    {"leftEnd", "framebottomleft_viewer.gif"},
    {"rightEnd", "framebottomright_viewer.gif"},
    {"toolBarBackground", "button_background.gif"},
}};

// An action binding; a null action means none, "//TODO" is written as it is.
struct Action {
    const char *name;
    const char *target;
};

// Gives an empty actions block, whereas a null Action pointer passed to addButton() leaves the
// whole field out.
constexpr Action kNoAction = {nullptr, nullptr};
// A name without a target is written bare, so the block holds just a JavaScript line comment; the
// closing brace goes on the next line and stays outside that comment.
constexpr Action kToDo = {"//TODO", nullptr};

// One toolbar button. The three images are bare file names for buttonNode(); `remoteRolloverImage`
// is paired with the blank remote image that all toolbar buttons share. Sizes and the remote id
// are the same for every row and are written by addButtonData().
struct ToolbarButton {
    const char *entry;
    const char *ctor;
    const char *image;
    const char *rolloverImage;
    const char *remoteRolloverImage;
    Action action;
};

// Two rows are also matched by name in addButtonData(): "mute" gets extra images and "zoomOut"
// gets a comment line above it, so renaming either changes more than its key.
constexpr std::array<ToolbarButton, 9> kToolbarButtons = {{
    {"mute", "MuteButton", "button_sound.gif", "button_sound_on.gif", "tooldesc_resumesound.gif", {"mute", "viewer"}},
    {"zoomOut", "RemoteButton", "button_zoomout.gif", "button_zoomout_on.gif", "tooldesc_zoomout.gif",
     {"zoomOut", "viewer"}},
    {"zoomIn", "RemoteButton", "button_zoomin.gif", "button_zoomin_on.gif", "tooldesc_zoomin.gif", {"zoomIn", "viewer"}},
    {"help", "RemoteButton", "button_help.gif", "button_help_on.gif", "tooldesc_help.gif", kNoAction},
    {"left", "RemoteButton", "button_left.gif", "button_left_on.gif", "tooldesc_left.gif", {"left", "viewer"}},
    {"stop", "RemoteButton", "button_stop.gif", "button_stop_on.gif", "tooldesc_stop.gif", {"stop", "viewer"}},
    {"right", "RemoteButton", "button_right.gif", "button_right_on.gif", "tooldesc_right.gif", {"right", "viewer"}},
    {"enlarge", "RemoteButton", "button_fullscreen.gif", "button_fullscreen_on.gif", "tooldesc_fullscreen.gif",
     kToDo},
    {"toolbarGuidedTour", "RemoteButton", "button_guidedtour.gif", "button_guidedtour_on.gif",
     "tooldesc_guidedtour.gif", {"guidedTour", "viewer"}},
}};

// The mute button's images for its muted and playing states.
constexpr std::array<std::pair<const char *, const char *>, 4> kMuteImages = {{
    {"muteImage", "button_sound_off.gif"},
    {"rolloverMuteImage", "button_sound_off_on.gif"},
    {"activeImage", "button_sound_ani2.gif"},
    {"rolloverActiveImage", "button_sound_ani2_on.gif"},
}};

// A button of the template itself, without the remote fields of a toolbar button; addButtonData()
// gives each one the constructor Button and a size of 66 by 18.
struct TemplateButton {
    const char *entry;
    const char *image;
    const char *rolloverImage;
    Action action;
};

// These rows end buttonData, and the last one is written without a comma. The table must not
// become empty, or the comma after the toolbar buttons would be left trailing.
constexpr std::array<TemplateButton, 5> kTemplateButtons = {{
    {"overview", "e_pictures.gif", "e_pictures_on.gif", {"showGeneralTextLayer", "template"}},
    {"thumbnails", "e_thumbnails.gif", "e_thumbnails_on.gif", {"showThumbnails_Frame", "template"}},
    {"templateGuidedTour", "e_movie.gif", "e_movie_on.gif", {"guidedTour", "viewer"}},
    {"print", "e_print.gif", "e_print_on.gif", {"showPrintDialog", "template"}},
    {"email", "e_email.gif", "e_email_on.gif", {"showEmailLayer", "template"}},
}};

// A button entry: key, "{", its fields (comma after all but the last), "}".
void addButton(ScriptText &s, const char *entry, const QStringList &fields, const Action *action, bool last)
{
    // `action` has four outcomes: a null pointer writes no actions field, kNoAction an empty
    // block, kToDo a bare name, and a full binding a pair such as zoomIn:"viewer".
    s.line(kEntry, QLatin1String(entry) + QLatin1Char(':'));
    s.line(kEntry, QStringLiteral("{"));
    // The last field takes a comma only when an actions block follows. The two fields of a plain
    // button, which has no action, come out as one line with a comma and one without.
    for (qsizetype i = 0; i < fields.size(); ++i)
        s.line(kField, fields.at(i) + (i + 1 < fields.size() || action ? QStringLiteral(",") : QString()));
    if (action) {
        s.line(kField, QStringLiteral("actions:{"));
        if (action->name && action->target) {
            s.line(kAction, QLatin1String(action->name) + QStringLiteral(":\"") + QLatin1String(action->target)
                                + QLatin1Char('"'));
        } else if (action->name) {
            s.line(kAction, QLatin1String(action->name));
        }
        s.line(kField, QStringLiteral("}"));
    }
    // Old JavaScript engines reject a comma after the last member of an object, so the caller has
    // to say which button is the last.
    s.line(kEntry, last ? QStringLiteral("}") : QStringLiteral("},"));
}

// The value goes in as it stands, so a JavaScript string must bring its own quotes, as
// 'toolbarRemote' does, while RemoteButton and 32 become an identifier and a number.
QString field(const char *key, const QString &value)
{
    return QLatin1String(key) + QLatin1Char(':') + value;
}

// Ends with two braces open, that of the init function and that of the data object; addClosing()
// closes both. `name` is used as a function name, so it must be a valid JavaScript identifier.
void addHeader(ScriptText &s, const QString &name)
{
    s.line(QStringLiteral("/**"));
    s.line(QStringLiteral(" * ") + name + QStringLiteral(".js"));
    s.line(QStringLiteral(" *"));
    s.line(QStringLiteral(" * Extends the Template class. Overrides the formatRemoteToolbarImage() method"));
    s.line(QStringLiteral(" * and provides a buttonData definition suitable for consumption by the"));
    s.line(QStringLiteral(" * Template class constructor."));
    s.line(QStringLiteral(" */"));
    s.empty();
    // Stands above the constructor in the script and still works, because JavaScript hoists
    // function declarations. Template itself must be loaded before the script runs.
    s.line(name + QStringLiteral(".prototype = new Template();"));
    // The new prototype is a Template object and would report Template's constructor, so the
    // property is set again.
    s.line(name + QStringLiteral(".prototype.constructor = ") + name + QLatin1Char(';'));
    s.line(name + QStringLiteral(".superclass = Template.prototype;"));
    s.empty();
    s.line(QStringLiteral("/**"));
    s.line(QStringLiteral(" * Constructor."));
    s.line(QStringLiteral(" */"));
    s.line(QStringLiteral("function ") + name + QStringLiteral("()"));
    s.line(QStringLiteral("{"));
    s.line(QStringLiteral("}"));
    s.empty();
    s.line(QStringLiteral("/**"));
    s.line(QStringLiteral(" * Initialization method. Used by the constructor,"));
    s.line(QStringLiteral(" * descendant class constructor and nobody else."));
    s.line(QStringLiteral(" */"));
    s.line(name + QStringLiteral(".prototype.init = function(path,vellora)"));
    s.line(QStringLiteral("{"));
    s.line(kMethod, QStringLiteral("var data ={"));
}

void addLayersAndToolbar(ScriptText &s)
{
    s.line(kData, QStringLiteral("layers:{"));
    s.line(kMember, QStringLiteral("//Add a test layer"));
    s.line(kMember, QStringLiteral("'testLayer':{}"));
    s.line(kData, QStringLiteral("},"));

    s.line(kData, QStringLiteral("remoteToolbar:{"));
    s.line(kMember, field("img", buttonNode("tooldesc_blank.gif")) + QLatin1Char(','));
    s.line(kMember, QStringLiteral("format:function(data){"));
    // Part of a function that runs in the script, not here. The string must start on the same line
    // as "return", because JavaScript ends the statement at a line break right after that word.
    // The image's name equals the remoteId that addButtonData() gives the toolbar buttons.
    s.line(kEntry, QStringLiteral("return '<img name=\"toolbarRemote\" '"));
    s.line(kEntry, QStringLiteral("+ 'src=\"' + data.img + '\">';"));
    s.line(kMember, QStringLiteral("}"));
    s.line(kData, QStringLiteral("},"));

    s.line(kData, QStringLiteral("iconData:{"));
    for (std::size_t i = 0; i < kIcons.size(); ++i) {
        s.line(kEntry, field(kIcons[i].entry, iconNode(kIcons[i].path))
                           + (i + 1 < kIcons.size() ? QStringLiteral(",") : QString()));
    }
    s.line(kData, QStringLiteral("},"));
}

// Writes the plain, toolbar and template buttons as members of one object. Only the last group can
// end the object, so the first two pass false for `last` and every one of their entries ends with
// a comma.
void addButtonData(ScriptText &s)
{
    s.line(kData, QStringLiteral("buttonData:{"));
    for (const PlainButton &b : kPlainButtons)
        addButton(s, b.entry, {field("ctor", QStringLiteral("RemoteButton")), field("image", buttonNode(b.image))},
                  nullptr, false);

    for (const ToolbarButton &b : kToolbarButtons) {
        // Tied to the entry's name, not its position, so the comment line moves with the zoomOut
        // row.
        if (qstrcmp(b.entry, "zoomOut") == 0)
            s.line(kEntry, QStringLiteral("// Toolbar button data."));
        QStringList fields = {field("ctor", QLatin1String(b.ctor)), field("image", buttonNode(b.image)),
                              field("rolloverImage", buttonNode(b.rolloverImage))};
        // The four images go in before the shared fields are appended, so they stand between
        // rolloverImage and width; the mute button ends up with 14 fields before its actions, the
        // others with 10.
        if (qstrcmp(b.entry, "mute") == 0) {
            for (const auto &[key, image] : kMuteImages)
                fields.append(field(key, buttonNode(image)));
        }
        fields += {field("width", QStringLiteral("32")),
                   field("height", QStringLiteral("18")),
                   field("remoteId", QStringLiteral("'toolbarRemote'")),
                   field("remoteWidth", QStringLiteral("76")),
                   field("remoteHeight", QStringLiteral("18")),
                   field("remoteImage", buttonNode("tooldesc_blank.gif")),
                   field("remoteRolloverImage", buttonNode(b.remoteRolloverImage))};
        // The pointer is never null here, so each toolbar button gets an actions block, even help,
        // whose block is empty.
        addButton(s, b.entry, fields, &b.action, false);
    }

    s.empty();
    // These three lines form one closed block comment in the script; the buttons after it are live
    // members.
    s.line(kEntry, QStringLiteral("/*"));
    s.line(kEntry, QStringLiteral("// Template button data."));
    s.line(kEntry, QStringLiteral("*/"));
    for (std::size_t i = 0; i < kTemplateButtons.size(); ++i) {
        const TemplateButton &b = kTemplateButtons[i];
        addButton(s, b.entry,
                  {field("ctor", QStringLiteral("Button")), field("image", buttonNode(b.image)),
                   field("rolloverImage", buttonNode(b.rolloverImage)), field("width", QStringLiteral("66")),
                   field("height", QStringLiteral("18"))},
                  &b.action, i + 1 == kTemplateButtons.size());
    }
    s.line(kData, QStringLiteral("},"));
}

// Writes the last member of the data object, which is why its closing brace has no comma while
// those of the members before it do.
void addViewerData(ScriptText &s, const QString &flashDownloadHost)
{
    s.empty();
    s.empty();
    s.line(kData, QStringLiteral("viewerData:{"));
    s.line(kMember, QStringLiteral("'Flash':{"));
    s.line(kEntry, QStringLiteral("viewerObject:{"));
    s.line(kField, QStringLiteral("attributes:{"));
    s.line(kAction, QStringLiteral("classid:\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\","));
    // The host goes between the quotes unescaped and the path after it brings its own slash, so it
    // must be a plain scheme and host without a slash at the end, the form ExportSettings::load()
    // produces.
    s.line(kAction, QStringLiteral("codebase:\"") + flashDownloadHost
                        + QStringLiteral("/pub/shockwave/cabs/flash/swflash.cab#version=6,0,0,0\""));
    s.line(kField, QStringLiteral("}"));
    s.line(kEntry, QStringLiteral("},"));
    s.line(kEntry, QStringLiteral("viewableTypes:{"));
    s.line(kField, QStringLiteral("'pano':{"));
    s.line(kAction, QStringLiteral("extra:{"));
    // One level below the deepest named indent: 23 + 4 = 27 columns. The callback is itself a
    // string in double quotes, so the code inside it uses apostrophes.
    s.line(kAction + 4, QStringLiteral("onError:{nodeType:\"Callback\",code:\"function(err){alert('ERROR:'+err);}\"},"));
    s.line(kAction + 4, QStringLiteral("hotspotSound:{nodeType:\"Resource\",url:\"Images/clip1.mp3\"}"));
    s.line(kAction, QStringLiteral("}"));
    s.line(kField, QStringLiteral("}"));
    s.line(kEntry, QStringLiteral("}"));
    s.line(kMember, QStringLiteral("},"));
    s.line(kMember, QStringLiteral("'Java':{"));
    s.line(kEntry, QStringLiteral("viewerObject:{"));
    s.line(kField, QStringLiteral("attributes:{"));
    s.line(kAction, QStringLiteral("archive:\"Orvanto.zip,jl1.0.jar\""));
    s.line(kField, QStringLiteral("}"));
    s.line(kEntry, QStringLiteral("},"));
    s.line(kEntry, QStringLiteral("viewableTypes:{}"));
    s.line(kMember, QStringLiteral("}"));
    s.line(kData, QStringLiteral("}"));
}

// Closes the data object and then the init function. `path` and `vellora` are the parameters that
// addHeader() wrote into the function's head, so the names must match there and here.
void addClosing(ScriptText &s)
{
    s.empty();
    s.line(kMethod, QStringLiteral("};"));
    s.line(kMethod, QStringLiteral("this.registerUsingDefaultData( path, vellora, data );"));
    s.line(QStringLiteral("}"));
}

// A debugging layer's content, kept as a disabled example for template authors.
void addExample(ScriptText &s, const QString &name)
{
    s.empty();
    s.line(QStringLiteral("/**"));
    s.line(QStringLiteral(" * This is an example formatting of a custom layer."));
    s.line(QStringLiteral(" */"));
    // Opens a block comment that runs to the end of the script. No line of the body may contain
    // the closing mark, or the rest of the example would become live code.
    s.line(QStringLiteral(" /*"));
    s.line(name + QStringLiteral(".prototype.getTestLayerContent = function( reRenderFlag, params )"));
    s.line(QStringLiteral("{"));
    // Raw strings keep the backslashes, which belong to the JavaScript: each one escapes a quote
    // inside a string of the generated code.
    const char *const body[] = {
        R"(var str = "";)",
        R"(str+="<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\"><tr><td>";)",
        R"(str+="<form name=\"testForm\">Layer: <input type=\"text\" name=\"layerName\" size=\"20\">";)",
        R"(str+="<input type=\"button\" value=\"View HTML\" onclick=\"var l=document.getElementById(this.form.layerName.value);theVellora.debug(l?l.innerHTML:'No such layer');\">";)",
        R"(str+="</form>";)",
        R"(str+="<form name=\"evalForm\">Expression: <input type=\"text\" name=\"expression\" size=\"30\">";)",
        R"(str+="<input type=\"button\" value=\"Evaluate\" onclick=\"theVellora.debug(eval(this.form.expression.value));\">";)",
        R"(str+="</form>";)",
        R"(str+="<input type=\"button\" value=\"unLoad\" onclick=\"theVellora.unLoad();\">";)",
        R"(str+="<form name=\"changeSizeForm\">w: <input type=\"text\" name=\"w\" size=\"5\"> h: <input type=\"text\" name=\"h\" size=\"5\">";)",
        R"(str+="<input type=\"button\" value=\"changeSize\" onclick=\"var s=document.getElementById('innerAppletLayer').style;s.width=this.form.w.value+'px';s.height=this.form.h.value+'px';\">";)",
        R"(str+="</form>";)",
        R"(str+="</td></tr></table>";)",
        R"(return str;)",
    };
    for (const char *line : body)
        s.line(kMethod, QLatin1String(line));
    s.line(QStringLiteral("}"));
    s.line(QStringLiteral(" */"));
}

} // namespace

// Sizes are written as bare numbers: "640px" gives "640", and an empty size gives "0".
QString templateDescriptor(const QString &name, const QString &viewerWidth, const QString &viewerHeight)
{
    QString text;
    text += QStringLiteral("<string name=\"version\" value=\"2005_02_02\"/>") + kCrLf;
    text += QStringLiteral("<object name=\"params\">") + kCrLf;
    text += QStringLiteral("<string name=\"Title\" value=\"") + name + QStringLiteral("\"/>") + kCrLf;
    text += QStringLiteral("<string name=\"Logo_URL\" value=\"thmb-template.jpg\"/>") + kCrLf;
    text += QStringLiteral("<string name=\"ViewerLayerWidth\" value=\"") + decimalText(leadingNumber(viewerWidth))
            + QStringLiteral("\"/>") + kCrLf;
    text += QStringLiteral("<string name=\"ViewerLayerHeight\" value=\"") + decimalText(leadingNumber(viewerHeight))
            + QStringLiteral("\"/>") + kCrLf;
    text += QStringLiteral("</object>") + kCrLf;
    return text;
}

// The viewer frame's record supplies both sizes. The width does not go through evenWidth(), so
// "641px" is "641" here, while the layout stylesheet writes 640px for a frame of that width.
QString templateDescriptor(const QString &name, const QList<ElementRecord> &records)
{
    const ElementRecord &viewer = needRecord(records, QLatin1String(kViewerFrameId));
    return templateDescriptor(name, viewer.width, viewer.height);
}

QString templateDescriptor(const QString &name, browser::Document &document)
{
    return templateDescriptor(name, readElementRecords(document));
}

// Depends on its two arguments alone and reads no element records, so every template gets the same
// buttons and icons, whatever its page holds.
QString templateScript(const QString &name, const QString &flashDownloadHost)
{
    ScriptText s;
    addHeader(s, name);
    addLayersAndToolbar(s);
    addButtonData(s);
    addViewerData(s, flashDownloadHost);
    addClosing(s);
    addExample(s, name);
    return s.text();
}

} // namespace lmf::editor::exportFunctions
