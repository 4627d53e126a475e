/*
 * Gives C++ code synchronous access to the document in a QWebEnginePage. Element methods and most
 * Document methods go through layerCall, which calls the `__lmfDoc` script object in the
 * application world, while callFunction and evaluateInPage work in the page's main world. Both
 * ways end in run, which starts the script and spins a local event loop until there is an answer,
 * a timeout or the end of the render process. Wrapped scripts answer with a map holding `v` or
 * `e`, which unwrap turns into a value or a DocumentError.
 */
#include "document.h"

#include "statustextqueue.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <memory>

namespace lmf::browser {

namespace {

// A compact JSON array is also a script array literal, so it can be put into script text with
// quotes and backslashes already escaped: the text a"b and the number 3 give ["a\"b",3].
QString jsonArguments(const QVariantList &arguments)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(arguments)).toJson(QJsonDocument::Compact));
}

QString layerSource()
{
    // Read from the resources on the first call and kept for the rest of the process.
    static const QString source = [] {
        QFile file(QStringLiteral(":/lmf/browser/js/documentlayer.js"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }();
    return source;
}

// A null result is still an answer, because the key `v` is present. An answer that is no map
// converts to an empty one and ends in the second error.
QVariant unwrap(const QVariant &answer, const QString &what)
{
    const QVariantMap map = answer.toMap();
    if (map.contains(QStringLiteral("e")))
        throw DocumentError(what + QStringLiteral(": ") + map.value(QStringLiteral("e")).toString());
    if (!map.contains(QStringLiteral("v")))
        throw DocumentError(what + QStringLiteral(": the page gave no answer"));
    return map.value(QStringLiteral("v"));
}

} // namespace

Document::Document(QWebEnginePage *page, StatusTextQueue *statusQueue)
    : m_page(page), m_statusQueue(statusQueue)
{
}

QVariant Document::run(const QString &script, quint32 world)
{
    StatusTextQueue::SyncScope scope(m_statusQueue);
    struct Answer
    {
        bool done = false;
        QVariant value;
    };
    // Shared with the callback, which may still run after a timeout, when this frame is gone. The
    // guard turns null along with the loop, so a late answer touches neither.
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    m_page->runJavaScript(script, world, [answer, guard](const QVariant &value) {
        answer->done = true;
        answer->value = value;
        if (guard)
            guard->quit();
    });
    // If the callback has already run, its quit() came before the loop started and exec() would
    // sit until the timeout.
    if (!answer->done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(m_page, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        loop.exec();
    }
    // `done` decides, not the value, since a script may rightly answer with an empty one. Both a
    // timeout and a lost render process end here.
    if (!answer->done)
        throw DocumentError(QStringLiteral("The page did not answer"));
    return answer->value;
}

QVariant Document::layerCall(const QString &function, const QVariantList &arguments)
{
    // The function name goes in as script text, so it must be a plain member name, while the
    // arguments go in as JSON. Undefined becomes null to keep `v` in the answer. Both places are
    // filled in one pass, so a "%1" inside an argument stays as it is.
    const QString script = QStringLiteral(
        "(function(){if(typeof __lmfDoc==='undefined')return{nolib:true};"
        "try{var r=__lmfDoc.%1.apply(null,%2);return{v:r===undefined?null:r};}"
        "catch(e){return{e:String(e&&e.message||e)};}})()")
                               .arg(function, jsonArguments(arguments));
    QVariant answer = run(script, QWebEngineScript::ApplicationWorld);
    if (answer.toMap().contains(QStringLiteral("nolib"))) {
        // A document the injection missed (an old one, or a load still
        // starting): bring the layer in now.
        run(layerSource(), QWebEngineScript::ApplicationWorld);
        // Tried once more only: a second `nolib` answer has neither `v` nor `e`, so unwrap throws.
        answer = run(script, QWebEngineScript::ApplicationWorld);
    }
    return unwrap(answer, function);
}

int Document::length()
{
    return layerCall(QStringLiteral("length"), {}).toInt();
}

QStringList Document::ids()
{
    return layerCall(QStringLiteral("ids"), {}).toStringList();
}

bool Document::hasExactId(const QString &id)
{
    return layerCall(QStringLiteral("hasExactId"), {id}).toBool();
}

QVariant Document::callFunction(const QString &name, const QString &argument)
{
    // The name is passed as data and looked up on `window`, not pasted into the script. Object
    // results are reduced to null, while strings, numbers and booleans come back as they are.
    const QString script = QStringLiteral(
        "(function(n,a){var f=window[n];if(typeof f!=='function')return{e:'No page function '+n};"
        "try{var r=f(a);return{v:(r===undefined||(typeof r==='object'&&r!==null))?null:r};}"
        "catch(e){return{e:String(e&&e.message||e)};}}).apply(null,%1)")
                               .arg(jsonArguments({name, argument}));
    const QVariant value = unwrap(run(script, QWebEngineScript::MainWorld), name);
    // Markup the function wrote is read the legacy way (bare numbers as pixels).
    normaliseMarkup();
    return value;
}

void Document::normaliseMarkup()
{
    layerCall(QStringLiteral("fixMarkup"), {});
}

QList<ElementSnapshot> Document::snapshot(const QStringList &styleNames, const QString &idContains,
                                          bool withInnerHtml)
{
    // One script call fetches the rows of all matching elements, which saves a nested event loop
    // for each.
    const QVariantList rows = layerCall(QStringLiteral("snapshot"),
                                        {styleNames, idContains, withInnerHtml}).toList();
    QList<ElementSnapshot> result;
    result.reserve(rows.size());
    for (const QVariant &row : rows) {
        const QVariantList fields = row.toList();
        // A row is index, id, styles and markup in that order. Shorter rows are dropped, so a
        // position in the result need not match the element's index; use `index` for that.
        if (fields.size() < 4)
            continue;
        ElementSnapshot s;
        s.index = fields.at(0).toInt();
        s.id = fields.at(1).toString();
        s.styles = fields.at(2).toStringList();
        s.innerHtml = fields.at(3).toString();
        result.append(std::move(s));
    }
    return result;
}

// The answer is handed back without unwrap, so a DocumentError here only means that none came.
QVariant Document::evaluateInPage(const QString &script)
{
    return run(script, QWebEngineScript::MainWorld);
}

QVariant Element::locatorValue() const
{
    // The type survives into the script: the index 3 arrives as the number 3 and the text "3" as a
    // string, so the two kinds of locator stay distinct.
    if (const int *index = std::get_if<int>(&m_locator))
        return *index;
    return std::get<QString>(m_locator);
}

QString Element::id() const
{
    return m_document->layerCall(QStringLiteral("id"), {locatorValue()}).toString();
}

bool Element::exists() const
{
    return m_document->layerCall(QStringLiteral("exists"), {locatorValue()}).toBool();
}

QString Element::innerHTML() const
{
    return m_document->layerCall(QStringLiteral("innerHTML"), {locatorValue()}).toString();
}

void Element::setInnerHTML(const QString &markup) const
{
    m_document->layerCall(QStringLiteral("setInnerHTML"), {locatorValue(), markup});
}

QString Element::style(const QString &name) const
{
    return m_document->layerCall(QStringLiteral("style"), {locatorValue(), name}).toString();
}

void Element::setStyle(const QString &name, const QVariant &value) const
{
    m_document->layerCall(QStringLiteral("setStyle"), {locatorValue(), name, value});
}

void Element::setStyles(const QList<QPair<QString, QVariant>> &values) const
{
    QVariantList pairs;
    pairs.reserve(values.size());
    // The explicit QVariant keeps each pair nested, as in [["left",5],["top",7]]; appending the
    // bare list would join its items into one flat list.
    for (const auto &[name, value] : values)
        pairs.append(QVariant(QVariantList{name, value}));
    m_document->layerCall(QStringLiteral("setStyles"), {locatorValue(), pairs});
}

} // namespace lmf::browser
