#pragma once

#include "hostapplication.h"
#include "hostpage.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace lmf::archive {
class ResourceBlock;
}
namespace lmf::dialogs {
class DialogService;
}
namespace lmf::externals {
class Externals;
class PageBridge;
}

namespace lmf::host {

class HostWindow;

// The script host object of one host window: the window's own `external`
// (owned by the window, which is its owner frame) and the page bridge that
// gives it to the window's pages of the host's own content. Lives as a child
// of the window; the object loses its owner when the window goes.
class WindowExternals final : public QObject, public PromptHandler
{
    Q_OBJECT
public:
    WindowExternals(HostWindow &window, std::unique_ptr<dialogs::DialogService> dialogs);
    ~WindowExternals() override;

    // The window's attachment, or nullptr when it has none.
    static WindowExternals *of(const HostWindow &window);

    const std::shared_ptr<externals::Externals> &external() const { return m_external; }
    externals::PageBridge *bridge() const;

    bool answerPrompt(const QUrl &securityOrigin, const QString &message, const QString &defaultValue,
                      QString *result) override;
    bool takeConsoleMessage(const QString &message) override;

private:
    QPointer<HostPage> m_page;
    std::unique_ptr<dialogs::DialogService> m_dialogs;
    std::shared_ptr<externals::Externals> m_external;
    QPointer<externals::PageBridge> m_bridge;
};

// Makes the dialogs a window's `external` shows its message boxes through,
// owned by that window.
using WindowDialogsFactory = std::function<std::unique_ptr<dialogs::DialogService>(QWidget *window)>;

// The host's classes `Externals` and `MenuEx`, for HostApplication::setHostClasses.
std::vector<HostClass> externalsClasses();

// Script addresses (`/script/NAME?FUNCTION&ARGUMENT`) of both content
// channels through a ScriptRunner: the script's engine with its own owner-less
// `external`, the function's result in its language's text form. The
// script's global code and the call are each held to the script time limit,
// in `group` when one is given.
ScriptCall scriptRunnerCall(std::shared_ptr<ScriptGroup> group = {});

// Wires the script host object into `host` before its start(): the shared
// environment (the host's archive, the integrity stamp check of `block`, the
// dialogs of owner-less objects), the classes, the script call, and an
// `external` for every host window from now on. `block` and `ownerlessDialogs`
// must outlive the host; removeHostExternals() undoes the process-wide parts.
void installHostExternals(HostApplication &host, const archive::ResourceBlock *block,
                          dialogs::DialogService *ownerlessDialogs, WindowDialogsFactory windowDialogs);
void removeHostExternals();

} // namespace lmf::host
