' Procedures from code that failed to link or run stay callable, never dangle.
On Error Resume Next
Execute "Sub Defined() : WScript.Echo ""defined"" : End Sub : x = 1 / 0"
WScript.Echo Err.Number ' expect: 11
Err.Clear
Defined ' expect: defined
ExecuteGlobal "Function Twice(v) : Twice = 2 * v : End Function" & vbLf & "Dim Twice"
WScript.Echo Err.Number ' expect: 1041
Err.Clear
WScript.Echo Twice(4)
WScript.Echo Err.Number, Err.Description ' expect: 13 Type mismatch
