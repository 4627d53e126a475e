#pragma once

#include <QString>

#include <cstdint>

namespace lmf::hostsystem {

// ShellExecute: an address with a scheme ("https://...", "mailto:...") or a
// document opens in the desktop's handler for it; an executable file is
// started in its own folder. True when the handler or program was started.
bool shellExecute(const QString &pathOrUrl);

// DllRegisterServer / DllUnregisterServer: loads the library, calls its
// exported function of that name and unloads it. The function's return code,
// or -1 when the library or the function is missing.
int32_t dllRegisterServer(const QString &libraryPath);
int32_t dllUnregisterServer(const QString &libraryPath);

} // namespace lmf::hostsystem
