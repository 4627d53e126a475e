#pragma once

#include "elementrecord.h"

#include <QList>
#include <QString>

namespace lmf::browser {
class Document;
}

// `exportFunctions`: the generators of the template package's text files.
// Each returns the complete text of one file, with CR LF line ends. The
// builders that take element records do the text work on plain data; the
// Document overloads read the page once and call them.
//
// Generators that need an element the document lacks throw ExportError; the
// Document overloads also pass on browser::DocumentError.
namespace lmf::editor::exportFunctions {

// "Layout.css": one rule per frame in document order (box, stacking,
// visibility), then the fixed rules for the viewer's own layers.
QString layoutStylesheet(const QList<ElementRecord> &records);
QString layoutStylesheet(browser::Document &document);

// "Look.css": the rules body, h1, h2, p and td, one text rule per frame, and
// the closing "#waitLayer" rule (no line end after its last line). Needs the
// elements "bodyId", "frame#Main_Heading_Text", "frame#Sub_Heading_Text" and
// "frame#General_Text".
QString lookStylesheet(const QList<ElementRecord> &records);
QString lookStylesheet(browser::Document &document);

// The descriptor N.xml: the title `name` and the viewer area's size, each the
// number at the start of the Viewer frame's style text ("552px" gives 552,
// "552.5px" gives 552.5).
QString templateDescriptor(const QString &name, const QString &viewerWidth, const QString &viewerHeight);
// The same for the frame "frame#Viewer" of the records; throws ExportError
// when there is no Viewer frame.
QString templateDescriptor(const QString &name, const QList<ElementRecord> &records);
QString templateDescriptor(const QString &name, browser::Document &document);

// The script class N.js: class `name` derived from the viewer's `Template`,
// with its layers, toolbar, icons, buttons and viewer settings. The same for
// every template apart from the name. `flashDownloadHost` starts the Flash
// Player's download address (scheme and host, such as
// "http://download.macromedia.com"); the cabinet's path and version follow it.
QString templateScript(const QString &name, const QString &flashDownloadHost);

// Selectors of a frame id: "frame#Main_Heading_Text" gives the layout
// selector "#Main_Heading_Text" (the Viewer's is "#viewerLayer") and the look
// selector ".Main_Heading_Text" (the Viewer's is ".Viewer"). The name is
// written as a CSS identifier (htmlStrings::cssIdentifier).
QString layoutSelector(const QString &frameId);
QString lookSelector(const QString &frameId);

// The number at the start of a style text: "552px" gives 552, "552.5px"
// 552.5, text that does not start with a number 0.
double leadingNumber(const QString &text);

// The number at the start of a style text, made even for the layout's width
// line: 101px gives 100, 552px gives 552, 301.5px stays 301.5 (302 is even).
double evenWidth(const QString &widthText);

// A number as decimal text without exponent or trailing zeros: 552, 552.5.
QString decimalText(double value);

} // namespace lmf::editor::exportFunctions
