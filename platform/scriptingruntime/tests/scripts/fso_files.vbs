' Files and folders: existence, objects, copy, move and delete with wildcards.
Dim fso, root
Set fso = CreateObject("Scripting.FileSystemObject")
root = Test.Dir

Sub MakeFile(name, text)
    Dim ts
    Set ts = fso.CreateTextFile(fso.BuildPath(root, name))
    ts.Write text
    ts.Close
End Sub

Function Names(folder)
    Dim f, s
    For Each f In fso.GetFolder(folder).Files
        s = s & f.Name & " "
    Next
    For Each f In fso.GetFolder(folder).SubFolders
        s = s & f.Name & "/ "
    Next
    Names = Trim(s)
End Function

fso.CreateFolder root & "/src"
MakeFile "src/b.txt", "bb"
MakeFile "src/a.txt", "a"
MakeFile "src/c.log", "ccc"
fso.CreateFolder root & "\src\sub"
MakeFile "src/sub/d.txt", "dddd"
WScript.Echo Names(root & "/src") ' expect: a.txt b.txt c.log sub/
WScript.Echo fso.FileExists(root & "/src"), fso.FolderExists(root & "/src"), fso.FileExists(root & "\src\a.txt"), fso.FolderExists(root & "/src/a.txt") ' expect: False True True False

' File and Folder objects.
Dim f, folder
Set f = fso.GetFile(root & "/src/b.txt")
WScript.Echo f.Name, f.Size, f.Path = root & "/src/b.txt", f.ParentFolder.Name, f.Attributes, VarType(f.DateLastModified) ' expect: b.txt 2 True src 32 7
WScript.Echo Abs(DateDiff("n", f.DateLastModified, Now)) < 5 ' expect: True
Set folder = fso.GetFolder(root & "/src")
WScript.Echo folder.Name, folder.Files.Count, folder.SubFolders.Count, folder.Size, folder.Attributes, folder.IsRootFolder ' expect: src 3 1 10 16 False
WScript.Echo folder.Files("a.txt").Size, folder.SubFolders.Item("sub").Files.Count, folder = root & "/src" ' expect: 1 1 True
f.Attributes = 1
WScript.Echo f.Attributes ' expect: 33

' Copy with wildcards into a folder; overwrite rules.
fso.CreateFolder root & "/dst"
fso.CopyFile root & "/src/*.txt", root & "/dst/"
WScript.Echo Names(root & "/dst") ' expect: a.txt b.txt
fso.CopyFile root & "/src/c.log", root & "/dst/renamed.log"
WScript.Echo Names(root & "/dst"), fso.GetFile(root & "/dst/renamed.log").Size ' expect: a.txt b.txt renamed.log 3
On Error Resume Next
fso.CopyFile root & "/src/a.txt", root & "/dst/renamed.log", False
WScript.Echo "no overwrite", Err.Number ' expect: no overwrite 58
Err.Clear
fso.CopyFile root & "/src/*.none", root & "/dst/"
WScript.Echo "no match", Err.Number ' expect: no match 53
Err.Clear
fso.CopyFile root & "/src/a.txt", root & "/nowhere/"
WScript.Echo "no folder", Err.Number ' expect: no folder 76
Err.Clear
fso.DeleteFile root & "/dst/b.txt"
WScript.Echo "read-only", Err.Number, fso.FileExists(root & "/dst/b.txt") ' expect: read-only 70 True
Err.Clear
On Error GoTo 0
fso.DeleteFile root & "/dst/b.txt", True
fso.CopyFile root & "/src/a.txt", root & "/dst/renamed.log"
WScript.Echo fso.GetFile(root & "/dst/renamed.log").Size, Names(root & "/dst") ' expect: 1 a.txt renamed.log

' Move and delete.
fso.MoveFile root & "/dst/*.log", root & "/src/sub/"
WScript.Echo Names(root & "/dst"), Names(root & "/src/sub") ' expect: a.txt d.txt renamed.log
fso.MoveFile root & "/dst/a.txt", root & "/dst/z.txt"
WScript.Echo Names(root & "/dst") ' expect: z.txt
fso.DeleteFile root & "/src/sub/*.*"
WScript.Echo "[" & Names(root & "/src/sub") & "]" ' expect: []

' Folder copy (merging into an existing folder), move and delete.
fso.CopyFolder root & "/src", root & "/copy"
WScript.Echo Names(root & "/copy") ' expect: a.txt b.txt c.log sub/
fso.CopyFolder root & "/src", root & "/dst/"
WScript.Echo Names(root & "/dst"), Names(root & "/dst/src") ' expect: z.txt src/ a.txt b.txt c.log sub/
fso.MoveFolder root & "/copy", root & "/moved"
WScript.Echo fso.FolderExists(root & "/copy"), Names(root & "/moved") ' expect: False a.txt b.txt c.log sub/
On Error Resume Next
fso.MoveFolder root & "/moved", root & "/dst"
WScript.Echo "move onto existing", Err.Number ' expect: move onto existing 58
Err.Clear
fso.CopyFolder root & "/moved", root & "/moved/sub/inside"
WScript.Echo "copy into itself", Err.Number ' expect: copy into itself 70
Err.Clear
fso.DeleteFolder root & "/nothing"
WScript.Echo "missing folder", Err.Number ' expect: missing folder 76
Err.Clear
fso.GetFolder root & "/src/a.txt"
WScript.Echo "file as folder", Err.Number ' expect: file as folder 76
Err.Clear
fso.GetFile root & "/src"
WScript.Echo "folder as file", Err.Number ' expect: folder as file 53
Err.Clear
fso.CreateFolder root & "/src"
WScript.Echo "folder exists", Err.Number ' expect: folder exists 58
Err.Clear
fso.CreateFolder root & "/a/b/c"
WScript.Echo "parent missing", Err.Number ' expect: parent missing 76
Err.Clear
On Error GoTo 0
fso.DeleteFolder root & "/moved", True
fso.DeleteFolder root & "/dst/*", True
WScript.Echo fso.FolderExists(root & "/moved"), Names(root & "/dst") ' expect: False z.txt

' A folder holding a link to a folder outside: deleting removes the link only.
fso.CreateFolder root & "/outside"
MakeFile "outside/keep.txt", "k"
fso.CreateFolder root & "/victim"
Test.Symlink root & "/outside", root & "/victim/link"
fso.DeleteFolder root & "/victim"
WScript.Echo fso.FolderExists(root & "/victim"), fso.FileExists(root & "/outside/keep.txt") ' expect: False True

' Renaming through Name; Files collection of a vanished file.
Set f = fso.GetFile(root & "/dst/z.txt")
f.Name = "y.txt"
WScript.Echo f.Name, fso.FileExists(root & "/dst/y.txt"), fso.FileExists(root & "/dst/z.txt") ' expect: y.txt True False
f.Delete
On Error Resume Next
WScript.Echo f.Size
WScript.Echo "vanished", Err.Number ' expect: vanished 53
