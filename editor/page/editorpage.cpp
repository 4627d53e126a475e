/*
 * Builds the editor's HTML page as one string and loads it into the browser. clearEditor()
 * measures the browser and hands the size to editorPageText(), which puts the style rules and the
 * cached script in the head and the drawing surface in the body. Page elements report mouse
 * actions by assigning short words such as bodyId or recordScale to window.status.
 * StatusTextHandler looks for those same words, so both sides have to change together.
 */
#include "editorpage.h"

#include "htmlstrings.h"
#include "webbrowser.h"

#include <QFile>
#include <QUrl>

namespace lmf::editor {

namespace {

const QString crlf = QStringLiteral("\r\n");

QString block(const QString &id, const QString &handlerName, const QString &handler,
              const QString &style, const QString &content)
{
    // The handler goes between double quotes and the style between single quotes, so neither may
    // contain its own delimiter unescaped. All five strings are filled in by one arg() call, which
    // does not rescan inserted text; a "%20" inside an argument is therefore not mistaken for a
    // placeholder.
    return QStringLiteral("<div id='%1' %2=\"%3\" style='%4'>%5</div>")
        .arg(id, handlerName, handler, style, content);
}

QString handleImage(const QString &folderUrl, const QString &file, const QString &status,
                    const QString &id)
{
    return QStringLiteral("<img src='%1/images/%2' onMouseDown=\"window.status ='%3'\" id='%4' "
                          "style='position:absolute;top:-1px;left:-1px;'>")
        .arg(htmlStrings::attributeValue(folderUrl), file, status, id);
}

} // namespace

QString editorPageScript()
{
    // Built on the first call and kept for the life of the program, so later page rewrites do not
    // read the resources again.
    static const QString script = [] {
        QString text;
        // The page's own script, then the comforts that wrap its gestures.
        for (const char *name : {":/lmf/editor/editorpage.js", ":/lmf/editor/editorcomforts.js"}) {
            QFile file{QString::fromLatin1(name)};
            file.open(QIODevice::ReadOnly);
            text += QString::fromUtf8(file.readAll());
        }
        // Existing CRLF pairs are reduced to LF first; otherwise the next replacement would turn
        // "\r\n" into "\r\r\n". Mixed line endings thus all come out as CRLF.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\n'), crlf);
        return text;
    }();
    return script;
}

QString editorPageText(const QString &programFolder, int width, int height)
{
    // Image sources take the folder as an escaped URL: a path holding "#",
    // "?" or "%" would lose its images otherwise.
    const QString P = htmlStrings::programFolderUrl(programFolder);
    // A click on any of the three background layers clears the selection in the page and then
    // reports bodyId, which the status handler takes as selecting the page body.
    const QString toBody = QStringLiteral("selectNone();window.status='bodyId'");

    QString head;
    head += QStringLiteral("<head>") + crlf;
    head += QStringLiteral("<style>") + crlf;
    head += QStringLiteral("img {") + crlf + QStringLiteral("   position:relative;") + crlf + QStringLiteral("}") + crlf;
    head += QStringLiteral("div {") + crlf + QStringLiteral("   position:absolute;") + crlf
            + QStringLiteral("   left:0px;") + crlf + QStringLiteral("   top:0px;") + crlf
            + QStringLiteral("   visibility:visible;") + crlf + QStringLiteral("}") + crlf;
    head += QStringLiteral("</style>") + crlf;
    head += QStringLiteral("<script type=\"text/javascript\">") + crlf;
    head += editorPageScript();
    if (!head.endsWith(crlf))
        head += crlf;
    head += QStringLiteral("</script>") + crlf;
    head += QStringLiteral("</head>");

    QString body;
    body += QStringLiteral("<body id='bodyId'>") + crlf;
    // This outline, the grid and the work area share z-index 0, so their order in the text decides
    // the stacking: each later one lies over those before it.
    body += block(QStringLiteral("pageSize"), QStringLiteral("onClick"), toBody,
                  QStringLiteral("padding:0px;position:absolute;left:0px;top:0px;width:800px;height:600px;"
                                 "border:1px solid #666666;z-index:0;"),
                  QString()) + crlf;
    body += block(QStringLiteral("grid"), QStringLiteral("onClick"), toBody,
                  QStringLiteral("background-image:%1;margin:0px;padding:0px;"
                                 "position:absolute;left:0px;top:0px;width:%2px;height:%3px;"
                                 "border:1px none #999999;z-index:0;")
                      .arg(htmlStrings::attributeValue(htmlStrings::cssUrlReference(P + QStringLiteral("/images/grid.gif"))))
                      .arg(width)
                      .arg(height),
                  QString()) + crlf;
    body += block(QStringLiteral("workArea"), QStringLiteral("onClick"), toBody,
                  QStringLiteral("font-family:Arial;font-size:10px;color:#cc0000;padding:5px;position:absolute;"
                                 "left:0px;top:0px;width:760px;height:420px;border: 1px dashed #cc0000;z-index:0;"),
                  QStringLiteral("Visible Area")) + crlf;
    const QString handles = crlf
        + handleImage(P, QStringLiteral("ico_move.gif"), QStringLiteral("recordPosition"), QStringLiteral("moveIcon")) + crlf
        + handleImage(P, QStringLiteral("ico_scaley.gif"), QStringLiteral("recordScale"), QStringLiteral("yScaleIcon")) + crlf
        + handleImage(P, QStringLiteral("ico_scalex.gif"), QStringLiteral("recordScale"), QStringLiteral("xScaleIcon")) + crlf;
    // A press on a handle image runs the image's own handler and then bubbles up to this one. A
    // scale handle therefore reports recordScale followed by recordPosition, and the gesture can
    // save both size and position. The outline starts hidden, with a z-index of 100.
    body += block(QStringLiteral("editFrame"), QStringLiteral("onMouseDown"),
                  QStringLiteral(" ;window.status='recordPosition';window.status='';"),
                  QStringLiteral("border:1px dashed #cccccc;visibility:hidden;z-index:100"), handles) + crlf;
    body += QStringLiteral("</body>");

    return QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                          "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">")
        + QStringLiteral("<html>") + crlf + head + crlf + body + crlf + QStringLiteral("</html>");
}

void clearEditor(browser::WebBrowser &browser, const QString &programFolder)
{
    browser.navigate(QUrl(QStringLiteral("about:blank")));
    browser.waitUntilReady();
    // The size is read on each call, so the grid follows the browser's current area: 1021 pixels
    // across give a grid 1000 wide.
    const int width = browser.width() - 21;
    const int height = browser.height() - 21;
    // The trailing slash makes the base URL a folder; without it, relative links would resolve
    // against the parent folder.
    browser.writePage(editorPageText(programFolder, width, height),
                      QUrl::fromLocalFile(programFolder + QLatin1Char('/')));
}

} // namespace lmf::editor
