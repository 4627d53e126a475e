#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <span>

class QWebEngineProfile;

namespace lmf::host {

// The folder that keeps one application's web data (local storage,
// IndexedDB, cookies, the HTTP cache, permissions) from run to run:
// DATAROOT/corvalin/apps/TITLE-HASH, TITLE the application's title made
// safe for a file name, HASH the first 12 hexadecimal digits of the SHA-256
// of its archive's directory, so two applications never share one.
QString applicationProfileFolder(const QString &dataRoot, const QString &title,
                                 std::span<const std::uint8_t> archiveDirectory);

// A profile kept in `folder`, which is made with mode 0700 when missing. A
// folder that cannot be used (not a directory, a link, not writable, not
// ours to make) gives a profile in memory instead, with the reason in
// *warning; the application still runs, but keeps nothing.
std::unique_ptr<QWebEngineProfile> openApplicationProfile(const QString &folder, QString *warning);

} // namespace lmf::host
