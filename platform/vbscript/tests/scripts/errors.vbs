' On Error Resume Next goes on after each kind of error; Err reports it.
Dim x, arr(1), o
On Error Resume Next

x = 1 / 0
WScript.Echo Err.Number, Err.Description ' expect: 11 Division by zero
Err.Clear
x = "abc" + 1
WScript.Echo Err.Number, Err.Description ' expect: 13 Type mismatch
Err.Clear
x = arr(5)
WScript.Echo Err.Number, Err.Description ' expect: 9 Subscript out of range
Err.Clear
x = o.Name
WScript.Echo Err.Number, Err.Description ' expect: 424 Object required
Err.Clear
Set o = New RegisteredNowhere
WScript.Echo Err.Number, Err.Description ' expect: 506 Class not defined
Err.Clear
x = Mid("abc", 0)
WScript.Echo Err.Number, Err.Description ' expect: 5 Invalid procedure call or argument
Err.Clear
x = CInt(40000)
WScript.Echo Err.Number, Err.Description ' expect: 6 Overflow
Err.Clear
WScript.Echo Err.Number ' expect: 0

' Errors raised by script, with source and description.
Err.Raise 1000, "mine", "custom trouble"
WScript.Echo Err.Number, Err.Source, Err.Description ' expect: 1000 mine custom trouble
Err.Raise vbObjectError + 7
WScript.Echo Err.Number = vbObjectError + 7 ' expect: True
Err.Clear

' An error inside a called procedure ends that procedure; the caller goes on.
Function Fails()
    Fails = "partial"
    x = 1 / 0
    Fails = "complete"
End Function
x = "before"
x = Fails()
WScript.Echo x, Err.Number ' expect: before 11
Err.Clear

' With errors resumed, a failing If condition runs its branch.
If 1 / 0 Then
    WScript.Echo "branch taken"
End If
' expect: branch taken
Err.Clear

' The statement after the error is the next one, even inside a loop.
Dim i, count
count = 0
For i = 1 To 3
    x = 1 / (i - 2)
    count = count + 1
Next
WScript.Echo count ' expect: 3
Err.Clear

On Error GoTo 0
WScript.Echo Err.Number ' expect: 0

Sub Trapped()
    On Error Resume Next
    Err.Raise 13
    WScript.Echo "trapped", Err.Number
End Sub
Trapped ' expect: trapped 13
