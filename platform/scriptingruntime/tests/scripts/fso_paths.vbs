' Text rules of the file-system object: "\" and "/" both separate.
Dim fso
Set fso = CreateObject("Scripting.FileSystemObject")
WScript.Echo TypeName(fso) ' expect: FileSystemObject
Dim rows, row, p
rows = Array("C:\a\b.txt", "/a/b.tar.gz", "/a/b/", "b", "/", "C:\", ".bashrc", "C:\a\b\")
For Each p In rows
    WScript.Echo "[" & fso.GetParentFolderName(p) & "|" & fso.GetFileName(p) & "|" & fso.GetBaseName(p) & "|" & fso.GetExtensionName(p) & "]"
Next
' expect: [C:\a|b.txt|b|txt]
' expect: [/a|b.tar.gz|b.tar|gz]
' expect: [/a|b|b|]
' expect: [|b|b|]
' expect: [|||]
' expect: [|||]
' expect: [|.bashrc||bashrc]
' expect: [C:\a|b|b|]
WScript.Echo fso.BuildPath("/a", "b"), fso.BuildPath("/a/", "b"), fso.BuildPath("C:\a\", "b"), fso.BuildPath("/a/", "/b") ' expect: /a/b /a/b C:\a\b /a/b
WScript.Echo fso.GetDriveName("C:\x\y"), "[" & fso.GetDriveName("/x/y") & "]" ' expect: C: []
Dim t
t = fso.GetTempName
WScript.Echo Len(t), Left(t, 3), Right(t, 4) ' expect: 12 rad .tmp
WScript.Echo fso.GetAbsolutePathName("/a/./b/../c") ' expect: /a/c
WScript.Echo fso.FolderExists(fso.GetSpecialFolder(2).Path) ' expect: True
