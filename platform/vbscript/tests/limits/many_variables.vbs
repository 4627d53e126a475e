' Defining globals without end stops at the variable limit.
Dim i
On Error Resume Next
For i = 0 To 70000
    ExecuteGlobal "Dim v" & i
    If Err.Number <> 0 Then Exit For
Next
WScript.Echo Err.Number, i < 70000 ' expect: 7 True
