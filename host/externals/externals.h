#pragma once

#include "dispatch.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lmf::archive {
class ContentArchive;
}
namespace lmf::dialogs {
class DialogService;
}

namespace lmf::externals {

class HostFrame;
class ScriptRunner;

// What every `Externals` object of the process shares. The host sets it
// once at startup, before any other thread starts; afterwards it is only read.
struct ExternalsEnvironment
{
    // The packaged application; nullptr in programs that have none
    // (corvalin_script), where the archive members report failure.
    const archive::ContentArchive *archive = nullptr;
    // Compares the program file with its integrity stamp; called once, when
    // the first `Externals` object is made. A mismatch is logged, nothing more.
    std::function<bool()> verifyStamp;
    // The dialogs of objects without an owner window (message boxes shown
    // for script engines); nullptr shows none and reports failure.
    dialogs::DialogService *dialogs = nullptr;
};

void setExternalsEnvironment(ExternalsEnvironment environment);
const ExternalsEnvironment &externalsEnvironment();

// The script host object `external` (class `Externals`, interface
// `IExternals`): one per host window, and one per script engine the host
// starts. Members never fail at the interface: failures come back as their
// results (false, 0, -1, empty text or nothing).
//
// Owner rule: an object made for a script engine has no owner window; its
// window members do nothing and report false, 0 or nothing. Members that
// need no window (the archive, CreateObject, LoadScript, the system members)
// work the same with or without an owner.
//
// The owner, when there is one, must outlive the object or call
// clearOwner() first (the window does so as it closes).
class Externals final : public automation::TableDispatch
{
public:
    static constexpr const char *kClassId = "{B55B8FF4-261A-46E8-8C69-5DE5AD2C6C68}";
    static constexpr const char *kInterfaceId = "{C075E5A3-196F-45F4-8FDB-258EEEFE47F1}";
    static constexpr uint32_t kAllMenus = 0xFFFFFFFFu;
    static constexpr int kMaxPath = 259;

    explicit Externals(HostFrame *owner = nullptr);
    ~Externals() override;

    // The `IExternals` member table (ids 1-68, 2 unused), built once.
    static const automation::InterfaceInfo &info();

    HostFrame *owner() const { return m_owner; }
    void clearOwner() { m_owner = nullptr; }

    // State the members keep.
    uint32_t allowedMenuMask() const { return m_allowedMenuMask; }
    const QString &lastFolder() const { return m_lastFolder; }
    void setLastFolder(const QString &folder) { m_lastFolder = folder; }

    // Members (dispatch ids in the table).
    bool kza() const { return true; }
    void setTopMostWindow(bool topMost);
    bool setWindowRgn(const QString &points, bool beClientPoints);
    bool resizeClientTo(int32_t width, int32_t height);
    automation::DispatchPtr createMenu();
    QString getResourceName(int32_t index);
    QString getResourceData(int32_t index);
    bool copyResourceToFile(int32_t index, const QString &targetFolder, bool expandSubFolder);
    int32_t findResource(const QString &name);
    automation::DispatchPtr getWebBrowser();
    // Kept here; a window's own object also hands it to its window.
    void allowContextMenu(uint32_t mask);
    void showStatusBar(bool show);
    QString messageBox(const QString &text, const QString &buttonType, const QString &iconType,
                       const QString &caption);
    automation::DispatchPtr createObject(const QString &progIdOrClsid);
    automation::DispatchPtr loadScript(int32_t resourceIndex);
    void allowResizeWindow(bool allow);
    void exit();
    bool setWindowRgnFromImage(const QString &resourceNameOrFilePath, bool adjustWindowSize);
    int32_t getFrameWindow();
    void setHelpDocument(const QString &document);
    int32_t getScreenWidth();
    int32_t getScreenHeight();
    void fullScreenClient();
    void centerFrameWindow();
    void removeAboutMenuCommand();
    void enableShellTray(const QString &iconResourceName, const QString &tipText,
                         const automation::Variant &hideAppWindow);

    // The system members' table entries (in externals_system.cpp).
    static std::vector<automation::MemberInfo> systemMembers();

private:
    HostFrame *m_owner = nullptr;
    QString m_lastFolder;
    uint32_t m_allowedMenuMask = kAllMenus;
    // LoadScript's engines: they run as long as this object lives (for a
    // window's object, until the window closes), on this object's thread.
    std::vector<std::unique_ptr<ScriptRunner>> m_loadedScripts;
};

// Registers `Externals` (owner-less) and `MenuEx` in the process's class
// registry by class id; revokeExternalsClasses() undoes it.
void registerExternalsClasses();
void revokeExternalsClasses();

} // namespace lmf::externals
