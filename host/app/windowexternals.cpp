/*
 * Gives every host window created after installation its own script object and runs the scripts
 * that script addresses name. installHostExternals() publishes a process-wide environment and a
 * window hook; the hook attaches a WindowExternals to each new window, and page prompts and
 * console messages then pass through it to its bridge. Script addresses take a separate path with
 * no window: each request starts a fresh runner, calls one function and turns the result into
 * text.
 */
#include "windowexternals.h"

#include "hostwindow.h"
#include "ownorigins.h"

#include "externals.h"
#include "menuex.h"
#include "pagebridge.h"
// The host's runner, not corvalin_script's file of the same name.
#include "../externals/scriptrunner.h"

#include "dialogservice.h"
#include "resourceblock.h"
#include "resulttext.h"
#include "scriptdeadline.h"
#include "scriptengine.h"

namespace lmf::host {

namespace {

QStringList pageOrigins()
{
    QStringList origins;
    // Dropping path, query and fragment leaves the scheme and authority, the part that identifies
    // an origin.
    for (const QUrl &origin : ownOrigins())
        origins.append(origin.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment));
    return origins;
}

} // namespace

WindowExternals::WindowExternals(HostWindow &window, std::unique_ptr<dialogs::DialogService> dialogs)
    : QObject(&window), m_page(window.page()), m_dialogs(std::move(dialogs))
{
    // of() finds the attachment by this name among the window's direct children, so both strings
    // must stay equal.
    setObjectName(QStringLiteral("windowExternals"));
    // The window gets a bare pointer; ownership stays in m_dialogs.
    window.setDialogs(m_dialogs.get());
    m_external = std::make_shared<externals::Externals>(&window);
    window.setAllowedContextMenus(m_external->allowedMenuMask());
    if (m_page) {
        // Every call asks the engine's word on the calling frame's origin.
        m_bridge = new externals::PageBridge(m_page, m_external, &isOwnContent, pageOrigins());
        m_page->setPromptHandler(this);
    }
}

WindowExternals::~WindowExternals()
{
    // The page may already be gone, which the QPointer shows as null, and a handler installed
    // later by someone else must stay in place.
    if (m_page && m_page->promptHandler() == this)
        m_page->setPromptHandler(nullptr);
    // Handles the page or a loaded script still holds must not reach the window.
    m_external->clearOwner();
}

WindowExternals *WindowExternals::of(const HostWindow &window)
{
    return window.findChild<WindowExternals *>(QStringLiteral("windowExternals"), Qt::FindDirectChildrenOnly);
}

externals::PageBridge *WindowExternals::bridge() const
{
    return m_bridge;
}

bool WindowExternals::answerPrompt(const QUrl &securityOrigin, const QString &message, const QString &,
                                   QString *result)
{
    // Without a page there is no bridge, and the prompt is reported as not handled.
    return m_bridge && m_bridge->handlePrompt(securityOrigin, message, result);
}

bool WindowExternals::takeConsoleMessage(const QString &message)
{
    return m_bridge && m_bridge->handleConsoleMessage(message);
}

std::vector<HostClass> externalsClasses()
{
    using automation::DispatchPtr;
    using automation::Result;
    return {
        {{QString(), QString::fromLatin1(externals::Externals::kClassId), QStringLiteral("Externals Class")},
         []() -> Result<DispatchPtr> { return DispatchPtr(std::make_shared<externals::Externals>()); }},
        {{QString(), QString::fromLatin1(externals::MenuEx::kClassId), QStringLiteral("MenuEx Class")},
         []() -> Result<DispatchPtr> { return DispatchPtr(std::make_shared<externals::MenuEx>()); }},
    };
}

ScriptCall scriptRunnerCall(std::shared_ptr<ScriptGroup> group)
{
    // Every failure, whether in starting, calling or converting, gives the same empty result, so
    // the caller cannot tell them apart.
    return [group = std::move(group)](const ScriptCallRequest &request) -> std::optional<QString> {
        const QString language = script::languageForScriptName(request.scriptName);
        QString code = request.scriptText;
        // A leading byte order mark is not script code; one is removed before the engine sees the
        // text.
        if (code.startsWith(QChar(0xFEFF)))
            code.remove(0, 1);
        auto runner = externals::ScriptRunner::start(code, language, request.scriptName, group);
        if (!runner.ok())
            return std::nullopt;
        // The deadline needs the runner's engine, so it can only begin after start(). Being
        // optional, it can end right after the call, before the result is converted and while the
        // engine still exists.
        std::optional<ScriptDeadline> deadline(std::in_place, runner.value()->engine(), group);
        auto result = runner.value()->engine().call(request.function, {automation::Variant(request.argument)});
        deadline.reset();
        if (!result.ok())
            return std::nullopt;
        auto text = scriptrunner::resultText(result.value(), language);
        if (!text.ok())
            return std::nullopt;
        return text.value();
    };
}

void installHostExternals(HostApplication &host, const archive::ResourceBlock *block,
                          dialogs::DialogService *ownerlessDialogs, WindowDialogsFactory windowDialogs)
{
    externals::ExternalsEnvironment environment;
    // The environment holds a pointer into the host, so call removeHostExternals() before the host
    // is destroyed.
    environment.archive = &host.archive();
    if (block)
        environment.verifyStamp = [block] { return block->verifyStamp(); };
    environment.dialogs = ownerlessDialogs;
    externals::setExternalsEnvironment(std::move(environment));
    host.setHostClasses(externalsClasses());
    host.setScriptCall(scriptRunnerCall(host.scriptGroup()));
    HostWindow::setWindowCreatedHook([windowDialogs = std::move(windowDialogs)](HostWindow &window) {
        // Not a leak: the window is the QObject parent and deletes it. An empty factory leaves the
        // window with null dialogs.
        new WindowExternals(window, windowDialogs ? windowDialogs(&window) : nullptr);
    });
}

void removeHostExternals()
{
    // Windows that already exist keep their attachments; only later ones go without.
    HostWindow::setWindowCreatedHook({});
    externals::setExternalsEnvironment({});
}

} // namespace lmf::host
