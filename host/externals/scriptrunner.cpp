#include "scriptrunner.h"

#include "externals.h"

#include "contentarchive.h"
#include "dialogservice.h"
#include "scriptdeadline.h"
#include "scriptengine.h"
#include "vbscriptengine.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QThread>
#include <QTimer>


namespace lmf::externals {

using namespace automation;

namespace {

dialogs::MessageButtons buttonsOf(int style)
{
    switch (style & 7) {
    case 1:
        return dialogs::MessageButtons::OkCancel;
    case 2:
        return dialogs::MessageButtons::AbortRetryIgnore;
    case 3:
        return dialogs::MessageButtons::YesNoCancel;
    case 4:
        return dialogs::MessageButtons::YesNo;
    case 5:
        return dialogs::MessageButtons::RetryCancel;
    default:
        return dialogs::MessageButtons::Ok;
    }
}

dialogs::MessageIcon iconOf(int style)
{
    switch (style & 0x70) {
    case 0x10:
        return dialogs::MessageIcon::Error;
    case 0x20:
        return dialogs::MessageIcon::Question;
    case 0x30:
        return dialogs::MessageIcon::Warning;
    case 0x40:
        return dialogs::MessageIcon::Information;
    default:
        return dialogs::MessageIcon::None;
    }
}

// VBScript's MsgBox answers (vbOK ... vbNo).
int vbAnswer(dialogs::MessageAnswer answer)
{
    switch (answer) {
    case dialogs::MessageAnswer::Ok:
        return 1;
    case dialogs::MessageAnswer::Cancel:
    case dialogs::MessageAnswer::Close:
        return 2;
    case dialogs::MessageAnswer::Abort:
        return 3;
    case dialogs::MessageAnswer::Retry:
        return 4;
    case dialogs::MessageAnswer::Ignore:
        return 5;
    case dialogs::MessageAnswer::Yes:
        return 6;
    case dialogs::MessageAnswer::No:
        return 7;
    default:
        return 2;
    }
}

// The engine's own dialogs show through the process's dialogs, and only on
// the widget thread: a request's worker thread has no window to own them, so
// there MsgBox answers as the engine does without a host (OK).
vbscript::DialogHandler siteDialogs()
{
    vbscript::DialogHandler handler;
    handler.messageBox = [](const QString &prompt, int buttons, const QString &title) {
        dialogs::DialogService *service = externalsEnvironment().dialogs;
        QCoreApplication *app = QCoreApplication::instance();
        if (!service || !app || QThread::currentThread() != app->thread())
            return 1;
        return vbAnswer(service->messageBox(prompt, title, buttonsOf(buttons), iconOf(buttons)));
    };
    return handler;
}

// Closes the modal dialogs opened on the widget thread after it was made,
// newest first, once `limit` has passed; nothing off that thread.
class DialogCloser
{
public:
    explicit DialogCloser(std::chrono::milliseconds limit)
    {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        if (!app || QThread::currentThread() != app->thread())
            return;
        m_outer = QApplication::activeModalWidget();
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { closeNewer(); });
        m_timer.start(limit);
    }

    // Whether the limit passed while the call waited in the event loop.
    bool fired() const { return m_fired; }

private:
    void closeNewer()
    {
        m_fired = true;
        for (int round = 0; round < 64; ++round) {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == m_outer)
                return;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(0);
            else
                modal->close();
            if (QApplication::activeModalWidget() == modal)
                return; // it stays: leave it to its owner
        }
    }

    QPointer<QWidget> m_outer;
    QTimer m_timer;
    bool m_fired = false;
};

// An object of a loaded script (its global object, and every object and
// function it hands out, such as a function read as a property) as its
// callers see it: every call held to the time limit. Holds the engine
// weakly: once the runner has gone the calls fail as the closed engine's own
// objects' do.
class TimedObject final : public Dispatch
{
public:
    TimedObject(DispatchPtr inner, std::weak_ptr<script::ScriptEngine> engine)
        : m_inner(std::move(inner)), m_engine(std::move(engine))
    {
    }

    std::optional<DispId> idOfName(const QString &name) override { return m_inner->idOfName(name); }
    Result<Variant> invoke(DispId id, InvokeFlags flags, std::span<const Variant> args) override
    {
        return timed([&] { return m_inner->invoke(id, flags, args); });
    }
    Result<Variant> invokeByRef(DispId id, InvokeFlags flags, std::span<Variant> args) override
    {
        return timed([&] { return m_inner->invokeByRef(id, flags, args); });
    }
    InvokeFlags memberKinds(DispId id) const override { return m_inner->memberKinds(id); }
    int requiredParams(DispId id, InvokeKind kind) const override { return m_inner->requiredParams(id, kind); }
    const InterfaceInfo *interfaceInfo() const override { return m_inner->interfaceInfo(); }
    QString typeName() const override { return m_inner->typeName(); }
    const void *identity() const override { return m_inner->identity(); }
    Result<std::vector<Variant>> enumerate() override { return m_inner->enumerate(); }

private:
    template<typename Call>
    Result<Variant> timed(Call call)
    {
        const std::shared_ptr<script::ScriptEngine> engine = m_engine.lock();
        if (!engine)
            return call();
        std::optional<host::ScriptDeadline> deadline(std::in_place, *engine);
        // The interrupt reaches a script only when it runs again: a message
        // box it shows on the window's thread that nobody answers is closed
        // when the limit passes (answered as closed), so the call ends with
        // the interrupt error and the window stays closable.
        DialogCloser closer(host::scriptTimeLimit());
        Result<Variant> result = call();
        const bool interrupted = deadline->expired();
        deadline.reset();
        // Only this call ran too long; the script's next one starts afresh.
        if (interrupted)
            engine->clearInterrupt();
        // Past the limit is a failure even when the script got to its end
        // (it waited in a dialog the limit closed): the engines' interrupt error.
        if ((interrupted || closer.fired()) && result.ok())
            result = Error{int32_t(hr::Abort), QStringLiteral("The script was stopped"), {}, 0, 0};
        if (result.ok() && result.value().isObject() && result.value().objectValue()
            && !dynamic_cast<TimedObject *>(result.value().objectValue().get()))
            return Variant(DispatchPtr(std::make_shared<TimedObject>(result.value().objectValue(), m_engine)));
        return result;
    }

    DispatchPtr m_inner;
    std::weak_ptr<script::ScriptEngine> m_engine;
};

} // namespace

ScriptRunner::ScriptRunner(std::unique_ptr<script::ScriptEngine> engine) : m_engine(std::move(engine))
{
}

ScriptRunner::~ScriptRunner()
{
    if (m_engine)
        m_engine->close();
}

Result<std::unique_ptr<ScriptRunner>> ScriptRunner::start(const QString &code, const QString &language,
                                                          const QString &sourceName,
                                                          std::shared_ptr<host::ScriptGroup> group)
{
    auto engine = script::createEngine(language);
    if (!engine)
        return Error::vb(err::CantCreateObject, QStringLiteral("No script engine for %1").arg(language));
    if (auto *vb = dynamic_cast<vbscript::VBScriptEngine *>(engine.get()))
        vb->setDialogHandler(siteDialogs());
    engine->addNamedItem(QStringLiteral("external"), std::make_shared<Externals>());
    host::ScriptDeadline deadline(*engine, std::move(group));
    DialogCloser closer(host::scriptTimeLimit());
    if (auto ran = engine->run(code, sourceName); !ran)
        return ran.error();
    return std::unique_ptr<ScriptRunner>(new ScriptRunner(std::move(engine)));
}

Result<std::unique_ptr<ScriptRunner>> ScriptRunner::startEntry(const archive::ContentArchive &archive, int index)
{
    const auto entry = archive.entry(uint32_t(index));
    if (index < 0 || !entry)
        return Error::vb(err::FileNotFound);
    auto data = archive.decodeEntry(uint32_t(index));
    if (!data.ok())
        return Error::vb(err::FileNotFound, QString::fromStdString(data.error()));
    // Script text ends at its first NUL, as a C string would.
    const QString code = QString::fromUtf8(data.value().c_str());
    const QString name = QString::fromStdString(entry->name);
    return start(code, script::languageForScriptName(name), name);
}

DispatchPtr ScriptRunner::globalObject()
{
    if (!m_engine)
        return nullptr;
    DispatchPtr inner = m_engine->globalObject();
    if (!inner)
        return nullptr;
    return std::make_shared<TimedObject>(std::move(inner), m_engine);
}

Result<QString> ScriptRunner::callText(const QString &function, const QString &argument)
{
    DispatchPtr global = globalObject();
    if (!global)
        return Error::vb(err::ObjectRequired);
    const auto id = global->idOfName(function);
    if (!id)
        return Error::vb(err::NoSuchMember);
    const Variant args[] = {Variant(argument)};
    auto result = global->invoke(*id, Method, args);
    if (!result.ok())
        return result.error();
    return result.value().toString();
}

Result<QString> ScriptRunner::runRequest(const archive::ContentArchive &archive, const QString &scriptName,
                                         const QString &function, const QString &argument)
{
    const int index = archive.find(scriptName.toStdString());
    if (index < 0)
        return Error::vb(err::FileNotFound);
    auto runner = startEntry(archive, index);
    if (!runner.ok())
        return runner.error();
    return runner.value()->callText(function, argument);
}

} // namespace lmf::externals
