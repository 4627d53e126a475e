' Text files, listings and temporary paths.
Dim u, fso, root, path
Set u = CreateObject("LMF.lmfSystemUtilities")
Set fso = CreateObject("Scripting.FileSystemObject")
root = Test.Dir
path = root & "/t.txt"

' Saving trims spaces and ends the text with CR LF; it replaces a file whole.
WScript.Echo u.vbSaveTextFile(path, "  a" & vbCrLf & "b  "), Test.Bytes(path) ' expect: True a\r\nb\r\n
WScript.Echo u.vbSave(path, "one"), Test.Bytes(path) ' expect: True one\r\n
WScript.Echo u.vbSaveTextFile(root & "/none/t.txt", "x"), u.vbSaveTextFile(root, "x"), u.vbSaveTextFile("", "x") ' expect: False False False
WScript.Echo u.vbGetFileNames(root) ' expect: t.txt
' A failed save leaves the old file as it was.
fso.GetFile(path).Attributes = 1
WScript.Echo u.vbSaveTextFile(path, "replaced"), Test.Bytes(path), u.vbGetFileNames(root) ' expect: False one\r\n t.txt
fso.GetFile(path).Attributes = 0

' Reading joins lines with CR LF, no break after the last.
u.vbSaveTextFile path, "a" & vbCrLf & "b"
WScript.Echo Replace(u.vbReadFile(path), vbCrLf, "|"), Len(u.vbReadFile(path)) ' expect: a|b 4
Dim ts
Set ts = fso.CreateTextFile(path, True)
ts.Write "x" & vbLf & "y" & vbLf & vbLf & "z"
ts.Close
WScript.Echo Replace(u.vbReadFile(path), vbCrLf, "|") ' expect: x|y||z
Set ts = fso.CreateTextFile(root & "/empty.txt", True)
ts.Close
WScript.Echo "[" & u.vbReadFile(root & "/empty.txt") & "]" ' expect: []

' Loading leaves a .bak copy beside the file first.
WScript.Echo u.vbFileExists(path & ".bak"), Replace(u.vbLoadTextFile(path), vbCrLf, "|"), u.vbFileExists(path & ".bak") ' expect: False x|y||z True
WScript.Echo "[" & u.vbLoader(root & "/none.txt") & "]", u.vbFileExists(root & "/none.txt.bak") ' expect: [] False
WScript.Echo Replace(u.vbGetFile(root & "/empty.txt"), vbCrLf, "|"), u.vbFileExists(root & "/empty.txt.bak") ' expect:  True

' Listings: names sorted, files without folders or hidden entries, ":" between.
fso.CreateFolder root & "/list"
fso.CreateFolder root & "/list/c"
fso.CreateFolder root & "/list/.hidden"
u.vbSave root & "/list/b.txt", "b"
u.vbSave root & "/list/a.txt", "a"
u.vbSave root & "/list/.dot", "d"
WScript.Echo u.vbGetFileNames(root & "/list"), u.vbListFiles(root & "/list"), u.vbGetFolderNames(root & "/list"), u.vbListFolders(root & "/list") ' expect: a.txt:b.txt a.txt:b.txt c c
WScript.Echo TypeName(u.vbGetFolderNames(root & "/list")), "[" & u.vbGetFileNames(root & "/list/c") & "]", "[" & u.vbGetFolderNames(root & "/none") & "]", "[" & u.vbGetFileNames(root & "/none") & "]" ' expect: String [] [] []

' Raised: reading a missing file, a file in a missing folder, a folder.
On Error Resume Next
Dim rows, r
rows = Array( _
    Array("missing", "u.vbReadFile(root & ""/none.txt"")"), _
    Array("no folder", "u.vbReadFile(root & ""/none/x.txt"")"), _
    Array("a folder", "u.vbReadFile(root)"), _
    Array("getfile missing", "u.vbGetFile(root & ""/none.txt"")"))
For Each r In rows
    Err.Clear
    Eval r(1)
    WScript.Echo r(0), Err.Number
Next
' expect: missing 53
' expect: no folder 76
' expect: a folder 75
' expect: getfile missing 53
On Error GoTo 0

' Temporary paths: no trailing separator; a new empty file with the prefix "vbn".
Dim tmp, t1, t2
tmp = u.vbGetSystemTempPath
WScript.Echo tmp = u.vbGetTempPath, Right(tmp, 1) <> "/", u.vbFolderExists(tmp), tmp = root & "/tmp" ' expect: True True True True
t1 = u.vbCreateTempFilename
t2 = u.vbCreateTempFilename
WScript.Echo Left(fso.GetFileName(t1), 3), fso.GetParentFolderName(t1) = tmp, u.vbFileExists(t1), u.vbGetFileSize(t1), t1 <> t2 ' expect: vbn True True 0 True
fso.DeleteFile t1
fso.DeleteFile t2

' Running commands without a shell: the line is split by the quoting rules
' of the original platform and nothing in it is expanded; the call waits.
u.vbExecCmdInvisibleWait "sh -c ""sleep 0.3; printf waited > \""$0\"""" """ & root & "/out.txt"""
WScript.Echo u.vbReadFile(root & "/out.txt") ' expect: waited
u.vbExecCmdInvisibleWait "touch """ & root & "/x$(echo INJECTED)y"" " & root & "/*.none"
WScript.Echo u.vbFileExists(root & "/x$(echo INJECTED)y"), u.vbFileExists(root & "/xINJECTEDy"), u.vbFileExists(root & "/*.none") ' expect: True False True
u.vbExecCmdInvisibleWait "touch " & root & "/semi;touch " & root & "/after"
WScript.Echo u.vbFileExists(root & "/semi;touch"), u.vbFileExists(root & "/after") ' expect: True True
u.vbExecCmdInvisibleWait "no-such-program-here " & root & "/never"
u.vbExecCmdInvisibleWait ""
u.vbExecCmdVisibleNoWait "true"
u.vbExecCmdVisibleNoWait "no-such-program-here"

' Never through a planted link, never over a pipe: the call fails and what
' was there stays as it was.
u.vbSave root & "/secret.txt", "keep"
u.vbSave root & "/doc.txt", "doc"
Test.Symlink root & "/secret.txt", root & "/doc.txt.bak"
u.vbBackup root & "/doc.txt"
WScript.Echo Test.Bytes(root & "/secret.txt"), fso.FileExists(root & "/doc.txt.bak") ' expect: keep\r\n True
WScript.Echo u.vbCopyFile(root & "/doc.txt", root & "/doc.txt.bak"), u.vbSaveTextFile(root & "/doc.txt.bak", "x"), Test.Bytes(root & "/secret.txt") ' expect: False False keep\r\n
Test.Fifo root & "/pipe"
WScript.Echo u.vbSaveTextFile(root & "/pipe", "x"), u.vbCopyFile(root & "/doc.txt", root & "/pipe") ' expect: False False
On Error Resume Next
Dim got
got = "unset"
got = u.vbReadFile(root & "/pipe")
WScript.Echo "read pipe", got, Err.Number ' expect: read pipe unset 75
Err.Clear
On Error GoTo 0

' Bytes that are not UTF-8 read as Windows-1252; saving writes the text read.
Test.WriteLatin1 root & "/ansi.txt", "caf" & ChrW(233) & " " & ChrW(128) & vbCrLf & "x"
got = u.vbLoadTextFile(root & "/ansi.txt")
WScript.Echo got = "caf" & ChrW(233) & " " & ChrW(8364) & vbCrLf & "x", Test.Bytes(root & "/ansi.txt.bak") ' expect: True caf\xe9 \x80\r\nx
WScript.Echo u.vbSaveTextFile(root & "/ansi.txt", got), u.vbReadFile(root & "/ansi.txt") = got ' expect: True True

' A temporary folder that is missing falls back to /tmp.
Test.SetTmpDir root & "/gone"
WScript.Echo u.vbGetTempPath, u.vbGetSystemTempPath ' expect: /tmp /tmp
