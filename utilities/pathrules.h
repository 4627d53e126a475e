#pragma once

#include <QString>

namespace lmf::utilities {

// The library's text rules, apart from any file system or window.
//
// Paths may use "\" (as scripts written for the original platform do) or
// "/" (this platform's separator); where the rules look for "\" they accept
// either, and texts are otherwise kept as given.

// vbRenameFile's target: a new name without any separator is put in the
// old name's folder; one with a folder is taken as it is.
//   renameTarget("C:\\a\\old.txt", "new.txt") == "C:\\a\\new.txt"
//   renameTarget("/a/old.txt", "new.txt") == "/a/new.txt"
//   renameTarget("C:\\a\\old.txt", "D:\\b\\new.txt") == "D:\\b\\new.txt"
//   renameTarget("/tmp/w\\a\\new.txt", "new2.txt") == "/tmp/w\\a\\new2.txt"
QString renameTarget(const QString &elementName, const QString &newElementName);

// The save-project form's location text: the folder, then the title (with a
// separator unless the folder ends with one); the folder alone when the
// title is empty.
QString projectLocation(const QString &folder, const QString &title);

// vbShowDlg's answer after OK: location "|" title.
QString showDlgResult(const QString &folder, const QString &title);

// vbGetSaveAsFolder's folder for an existing project: initFolder cut after
// its last separator ("C:\\p\\Tour\\tour.xml" -> "C:\\p\\Tour\\"); unchanged
// when it has none.
QString cutAfterLastSeparator(const QString &initFolder);

// vbSelectMulti's answer from the common dialog's: folder "|" names, in
// their own case (this platform's names are case-sensitive), sorted by the
// character codes of their lower-case forms; empty when cancelled.
QString selectMultiResult(const QString &dialogAnswer);

// vbReadFile's join: the lines of text (ended by CR LF, LF or CR) joined
// with CR LF, no line break after the last.
QString joinLines(const QString &text);

} // namespace lmf::utilities

namespace lmf::utilities {

// vbExecCmd*'s command line as program and arguments, by the rules the
// original platform's programs split their command lines with; nothing is
// expanded and no shell sees it:
// - white space (space, tab) outside double quotes ends an argument;
// - a double quote starts or ends a quoted part, "" inside one is a quote;
// - 2n backslashes before a quote are n backslashes, 2n+1 are n and a
//   literal quote; backslashes anywhere else are kept;
// - the program name ends at the next white space, or at the closing quote
//   when it starts with one, and keeps its backslashes.
//   splitCommandLine(R"(touch "a b" c\"d)") == {"touch", "a b", "c\"d"}
QStringList splitCommandLine(const QString &commandLine);

} // namespace lmf::utilities
