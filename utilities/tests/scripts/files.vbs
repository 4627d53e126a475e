' Existence, sizes, dates, rename and move, copy, create and delete.
Dim u, fso, root
Set u = CreateObject("LMF.lmfSystemUtilities")
Set fso = CreateObject("Scripting.FileSystemObject")
root = Test.Dir
WScript.Echo TypeName(u), u.isUsesBackSlashes ' expect: lmfSystemUtilities True

Sub MakeFile(path, text)
    Dim ts
    Set ts = fso.CreateTextFile(path)
    ts.Write text
    ts.Close
End Sub

fso.CreateFolder root & "/a"
MakeFile root & "/a/old.txt", "12345"

' A file versus a folder.
WScript.Echo u.vbFileExists(root & "/a/old.txt"), u.vbFileExists(root & "/a"), u.vbFolderExists(root & "/a"), u.vbFolderExists(root & "/a/old.txt") ' expect: True False True False
WScript.Echo u.vbFileExists(""), u.vbFolderExists(""), u.vbFileExists(root & "/none") ' expect: False False False
WScript.Echo u.vbGetFileSize(root & "/a/old.txt"), TypeName(u.vbGetFileSize(root & "/a/old.txt")) ' expect: 5 String
WScript.Echo VarType(u.vbDateModified(root & "/a/old.txt")), Abs(DateDiff("n", u.vbDateModified(root & "/a/old.txt"), Now)) < 5 ' expect: 7 True

' samePath compares the texts exactly: names differ by case on this platform.
WScript.Echo u.samePath("C:\Temp", "c:\temp"), u.samePath("/x/A", "/x/a"), u.samePath("C:\Temp\", "C:\Temp"), u.samePath(12, "12"), u.samePath("/x/A", "/x/A") ' expect: False False False True True

' A bare new name stays in the folder, whichever separator wrote it.
fso.CreateFolder root & "/w"
MakeFile root & "/w/new.txt", "w"
WScript.Echo u.vbRenameFile(root & "\w\new.txt", "new2.txt"), u.vbFileExists(root & "/w/new2.txt") ' expect: True True
WScript.Echo u.vbRenameFolder(root & "\w", "w2"), u.vbFolderExists(root & "/w2") ' expect: True True

' Rename in place: a bare new name stays in the old name's folder.
WScript.Echo u.vbRenameFile(root & "/a/old.txt", "new.txt"), u.vbFileExists(root & "/a/new.txt"), u.vbFileExists(root & "/a/old.txt") ' expect: True True False
' Across folders: a new name with a folder moves the file.
fso.CreateFolder root & "/b"
WScript.Echo u.vbRenameFile(root & "/a/new.txt", root & "/b/moved.txt"), u.vbFileExists(root & "/b/moved.txt") ' expect: True True
' A missing source, or a target that exists, is false.
MakeFile root & "/b/other.txt", "x"
WScript.Echo u.vbRenameFile(root & "/a/none.txt", "x.txt"), u.vbRename(root & "/b/moved.txt", root & "/b/other.txt"), u.vbFileExists(root & "/b/moved.txt") ' expect: False False True
WScript.Echo u.vbRenameFolder(root & "/b", "c"), u.vbFolderExists(root & "/c") ' expect: True True
WScript.Echo u.vbMoveFile(root & "/c", root & "/d"), u.vbMoveFolder(root & "/c/moved.txt", root & "/d") ' expect: False False
WScript.Echo u.vbMoveFile(root & "/c/moved.txt", root & "/a/back.txt"), u.vbMoveFolder(root & "/c", root & "/d"), u.vbFolderExists(root & "/d") ' expect: True True True

' Copy: a missing source shows the message and gives false.
WScript.Echo u.vbCopyFile(root & "/x.txt", root & "/y.txt") ' expect: [msgbox 16 : Copy failed because <dir>/x.txt does not exist.]
' expect: False
WScript.Echo u.vbCopyFile(root & "/a/back.txt", root & "/d/other.txt"), fso.OpenTextFile(root & "/d/other.txt").ReadAll ' expect: True 12345
WScript.Echo u.vbCopyFile(root & "/a/back.txt", root & "/nowhere/z.txt") ' expect: False
u.vbBackup root & "/a/back.txt"
WScript.Echo u.vbFileExists(root & "/a/back.txt.bak") ' expect: True

' Folder copy creates the destination, merges into an existing one, overwrites.
WScript.Echo u.vbFolderCopy(root & "/a", root & "/e"), u.vbGetFileNames(root & "/e") ' expect: True back.txt:back.txt.bak
WScript.Echo u.vbCopyFolder(root & "/d", root & "/e"), u.vbGetFileNames(root & "/e") ' expect: True back.txt:back.txt.bak:other.txt
WScript.Echo u.vbCopyFolder(root & "/none", root & "/f"), u.vbCopyFolder(root & "/a", root & "/g/h") ' expect: False False

' Create one level; raised when the parent is missing.
WScript.Echo u.vbCreateFolder(root & "/new"), u.vbCreateFolder(root & "/new"), u.vbFolderExists(root & "/new") ' expect: True True True
On Error Resume Next
u.vbCreateFolder root & "/p/q"
WScript.Echo "parent missing", Err.Number, Err.Description ' expect: parent missing 76 Path not found
Err.Clear
u.vbCreateFolder root & "/a/back.txt"
WScript.Echo "over a file", Err.Number ' expect: over a file 75
Err.Clear
On Error GoTo 0

' Delete: files with wildcards, folders with everything in them.
WScript.Echo u.vbDeleteFile(root & "/e/*.bak"), u.vbGetFileNames(root & "/e") ' expect: True back.txt:other.txt
WScript.Echo u.vbDeleteFile(root & "/e/none.txt") ' expect: False
WScript.Echo u.vbDeleteFolder(root & "/e"), u.vbFolderExists(root & "/e"), u.vbDelAllFiles(root & "/e") ' expect: True False False
fso.GetFile(root & "/d/other.txt").Attributes = 1
WScript.Echo u.vbDelAllFiles(root & "/d"), u.vbFileExists(root & "/d/other.txt") ' expect: False True

' A link inside a deleted folder is removed; what it points to stays.
fso.CreateFolder root & "/keep"
MakeFile root & "/keep/precious.txt", "p"
fso.CreateFolder root & "/gone"
Test.Symlink root & "/keep", root & "/gone/link"
Test.Symlink root & "/keep/precious.txt", root & "/gone/filelink"
WScript.Echo u.vbDeleteFolder(root & "/gone"), u.vbFolderExists(root & "/gone"), u.vbFileExists(root & "/keep/precious.txt") ' expect: True False True

' Raised errors.
Dim rows, r
rows = Array( _
    Array("size of a missing file", "u.vbGetFileSize(root & ""/none"")"), _
    Array("size of a folder", "u.vbGetFileSize(root & ""/a"")"), _
    Array("date of a missing file", "u.vbDateModified(root & ""/none"")"), _
    Array("samePath of Null", "u.samePath(Null, ""x"")"))
On Error Resume Next
For Each r In rows
    Err.Clear
    Eval r(1)
    WScript.Echo r(0), Err.Number, Err.Description
Next
' expect: size of a missing file 53 File not found
' expect: size of a folder 53 File not found
' expect: date of a missing file 53 File not found
' expect: samePath of Null 94 Invalid use of Null

' Bad input: names over the platform's limit, missing arguments, Null.
Dim longName
longName = root & "/" & String(5000, "a")
On Error Resume Next
WScript.Echo u.vbFileExists(longName), u.vbFolderExists(longName), u.vbSaveTextFile(longName, "x"), u.vbDeleteFolder(longName), u.vbCopyFile(root & "/a/back.txt", longName) ' expect: False False False False False
Err.Clear
u.vbReadFile longName
WScript.Echo "long read", Err.Number <> 0 ' expect: long read True
Err.Clear
u.vbFileExists
WScript.Echo "no argument", Err.Number ' expect: no argument 450
Err.Clear
u.vbFileExists Null
WScript.Echo "Null argument", Err.Number ' expect: Null argument 94
