#pragma once

#include "documenterror.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <variant>

class QWebEnginePage;

namespace lmf::browser {

class Document;
class StatusTextQueue;

// One element's id, its style values (in the order asked for) and, when
// asked, its inner markup; `index` is its place in document order.
struct ElementSnapshot
{
    int index = 0;
    QString id;
    QStringList styles;
    QString innerHtml;
};

// An element of the shown document, found by id (ignoring letter case) or by
// its index in document order each time it is used.
class Element
{
public:
    QString id() const;
    bool exists() const;
    QString innerHTML() const;
    void setInnerHTML(const QString &markup) const;
    // Style by name ignoring case ("FontSize", "zindex"); see Document.
    QString style(const QString &name) const;
    void setStyle(const QString &name, const QVariant &value) const;
    // Several writes in one round trip, in order.
    void setStyles(const QList<QPair<QString, QVariant>> &values) const;

private:
    friend class Document;
    Element(Document *document, std::variant<QString, int> locator)
        : m_document(document), m_locator(std::move(locator)) {}
    QVariant locatorValue() const;

    Document *m_document;
    std::variant<QString, int> m_locator;
};

// Synchronous access to the document of a page. Every call waits for the
// page's answer while running the event loop, as the editor's callers expect.
//
// Reads answer in the legacy engine's forms: lengths as "20px", colours as
// "#rrggbb", image references as url(path) without quotes, an unset z-index
// as "0", the border shorthand composed of width, style and colour. Bare
// numbers in written markup and in style writes are pixels.
//
// Failures (no such element, a page function that throws, a page that does
// not answer) throw DocumentError.
class Document
{
public:
    explicit Document(QWebEnginePage *page, StatusTextQueue *statusQueue = nullptr);

    int length();
    QStringList ids();
    Element element(const QString &id) { return Element(this, id); }
    Element element(int index) { return Element(this, index); }
    // True when some element bears exactly this id (letter case counts).
    bool hasExactId(const QString &id);

    // Calls the page-script function `name` with one text argument; it has
    // run (with the markup it wrote taken in) when this returns.
    QVariant callFunction(const QString &name, const QString &argument);

    // One round trip for a whole-page walk: every element in document order,
    // or only those whose id contains `idContains` when it is not empty.
    QList<ElementSnapshot> snapshot(const QStringList &styleNames,
                                    const QString &idContains = QString(),
                                    bool withInnerHtml = false);

    // Takes bare numbers in the style attributes of the whole document as
    // pixels; the write operations do this for the markup they write.
    void normaliseMarkup();

    // Runs raw script in the page's own world and returns its value.
    QVariant evaluateInPage(const QString &script);

    QWebEnginePage *page() const { return m_page; }

    static constexpr int timeoutMs = 30000;

private:
    friend class Element;
    QVariant layerCall(const QString &function, const QVariantList &arguments);
    QVariant run(const QString &script, quint32 world);

    QWebEnginePage *m_page;
    StatusTextQueue *m_statusQueue;
};

} // namespace lmf::browser
