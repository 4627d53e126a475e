#pragma once

#include <QString>
#include <QStringList>

namespace lmf::hostsystem {

// The program's arguments as it received them, the program path first: read
// from /proc/self/cmdline, which the application object may have trimmed of
// its own options in arguments(); that list is the fallback.
QStringList processArguments();

// The command line after the program name, rebuilt from the arguments so that
// the C runtime's splitting gives them back: arguments with white space or
// quotes, and empty ones, are quoted; a quote is escaped with "\" and the
// backslashes in front of a quote are doubled.
QString commandLineAfterProgram(const QStringList &arguments);

// argv(index): the argument, or nothing (a null text) outside 0..argc-1.
QString argumentAt(const QStringList &arguments, int index);

// GetEXEPath: the program file's full path.
QString executablePath();
// GetCurrentDirectory.
QString currentDirectory();
// GetTempDirectory: the user's temporary folder ($TMPDIR, else /tmp) with a
// trailing "/".
QString tempDirectory();
// GetSystemDirectory: the folder of the system's programs, "/usr/bin".
QString systemDirectory();
// GetWindowsDirectory: the folder the operating system is installed in, "/usr".
QString windowsDirectory();
// GetProgramDirectory: "ProgramFilesDir" of
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion in the settings
// registry (within the path limit), else $ProgramFiles, else "/opt".
QString programDirectory();

// SHGetSpecialFolderPath: the standard location for a shell folder id,
// normalised; an empty text for the shell's folders that have no file-system
// path (printers, network, recycle bin...); nothing (a null text) for an id the
// table does not know. docs/system-members.md lists the table.
QString specialFolderPath(int csidl);

} // namespace lmf::hostsystem
