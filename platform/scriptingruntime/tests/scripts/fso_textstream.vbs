' Text files: create, write, read back line by line and whole; modes.
Dim fso, ts, path
Set fso = CreateObject("Scripting.FileSystemObject")
path = fso.BuildPath(Test.Dir, "a.txt")
Set ts = fso.CreateTextFile(path)
WScript.Echo TypeName(ts) ' expect: TextStream
ts.WriteLine "first"
ts.Write "sec"
ts.Write "ond"
ts.WriteBlankLines 1
ts.WriteLine
ts.Write "last"
WScript.Echo ts.Line, ts.Column ' expect: 4 5
ts.Close
WScript.Echo Test.Bytes(path) ' expect: first\r\nsecond\r\n\r\nlast
WScript.Echo fso.FileExists(path), fso.GetFile(path).Size ' expect: True 21

Set ts = fso.OpenTextFile(path)
Dim lines
Do Until ts.AtEndOfStream
    lines = lines & "[" & ts.ReadLine & "]"
Loop
WScript.Echo lines ' expect: [first][second][][last]
ts.Close

' Appending, then ReadAll, Read, Skip, SkipLine, AtEndOfLine.
Set ts = fso.OpenTextFile(path, 8)
ts.WriteLine ""
ts.Write "more"
ts.Close
Set ts = fso.OpenTextFile(path, 1)
ts.SkipLine
WScript.Echo ts.Read(3), ts.AtEndOfLine ' expect: sec False
ts.Skip 3
WScript.Echo ts.AtEndOfLine, ts.Line ' expect: True 2
WScript.Echo Replace(ts.ReadAll, vbCrLf, "|") ' expect: ||last|more
ts.Close

' Lone LF and CR also end lines.
Set ts = fso.CreateTextFile(path, True)
ts.Write "a" & vbLf & "b" & vbCr & "c"
ts.Close
Set ts = fso.OpenTextFile(path)
WScript.Echo ts.ReadLine, ts.ReadLine, ts.ReadLine, ts.AtEndOfStream ' expect: a b c True
ts.Close

' Writing replaces; a Unicode file round-trips.
Set ts = fso.OpenTextFile(path, 2, False, -1)
ts.WriteLine "h" & ChrW(233) & "llo"
ts.Close
WScript.Echo fso.GetFile(path).Size ' expect: 16
Set ts = fso.OpenTextFile(path, 1, False, -1)
WScript.Echo ts.ReadLine = "h" & ChrW(233) & "llo" ' expect: True
ts.Close
' UTF-8 by default.
Set ts = fso.CreateTextFile(path)
ts.Write ChrW(233)
ts.Close
WScript.Echo fso.GetFile(path).Size ' expect: 2

' Reading with create makes an empty file; OpenAsTextStream.
Dim made
made = fso.BuildPath(Test.Dir, "made.txt")
Set ts = fso.OpenTextFile(made, 1, True)
WScript.Echo ts.AtEndOfStream, fso.FileExists(made) ' expect: True True
ts.Close
Set ts = fso.GetFile(made).OpenAsTextStream(2)
ts.Write "x"
ts.Close
WScript.Echo fso.OpenTextFile(made).ReadAll ' expect: x

' Errors: a missing file 53, a missing folder 76, an existing file without
' overwrite 58, a folder 70, reading past the end 62, writing to a reading
' stream 54, a bad mode 5.
On Error Resume Next
Dim cases, c
cases = Array( _
    Array("missing", "fso.OpenTextFile(Test.Dir & ""/none.txt"")"), _
    Array("no folder", "fso.OpenTextFile(Test.Dir & ""/none/x.txt"", 2, True)"), _
    Array("exists", "fso.CreateTextFile(made, False)"), _
    Array("folder", "fso.OpenTextFile(Test.Dir)"), _
    Array("bad mode", "fso.OpenTextFile(made, 3)"))
For Each c In cases
    Err.Clear
    Set ts = Eval(c(1))
    WScript.Echo c(0), Err.Number
Next
' expect: missing 53
' expect: no folder 76
' expect: exists 58
' expect: folder 70
' expect: bad mode 5
Err.Clear
Set ts = fso.OpenTextFile(made)
ts.ReadAll
ts.ReadLine
WScript.Echo Err.Number, Err.Description ' expect: 62 Input past end of file
Err.Clear
ts.Write "x"
WScript.Echo Err.Number ' expect: 54
On Error GoTo 0

' Pipes and devices are refused before anything waits or reads; a file
' larger than a text may be is out of memory; an empty file has nothing
' to read.
Dim root
root = Test.Dir
Test.Fifo root & "/pipe"
Test.Sparse root & "/huge.txt", 200000000
fso.CreateTextFile(root & "/empty.txt").Close
On Error Resume Next
Dim target, got
For Each target In Array("/pipe", "/huge.txt", "/empty.txt")
    Err.Clear
    got = "unset"
    got = fso.OpenTextFile(root & target).ReadAll
    WScript.Echo got, Err.Number
Next
' expect: unset 75
' expect: unset 7
' expect: unset 62
Err.Clear
fso.OpenTextFile root & "/pipe", 2
WScript.Echo "write to pipe", Err.Number ' expect: write to pipe 75
On Error GoTo 0

' Bytes that are not UTF-8 read as Windows-1252.
Test.WriteLatin1 root & "/ansi.txt", "caf" & ChrW(233) & " " & ChrW(128)
WScript.Echo fso.OpenTextFile(root & "/ansi.txt").ReadAll = "caf" & ChrW(233) & " " & ChrW(8364) ' expect: True
