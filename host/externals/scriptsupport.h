#pragma once

namespace lmf::externals {

// Makes every script language and runtime class the host's scripts use
// known to the process: the VBScript engine beside the built-in JScript,
// and the scripting runtime's Scripting.Dictionary and
// Scripting.FileSystemObject. Called once where a program that runs scripts
// starts, before any page, request or engine exists; calling it again
// changes nothing.
void registerScriptSupport();

} // namespace lmf::externals
