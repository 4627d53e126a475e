' With errors resumed, an error in a block's header goes on with the next
' statement, which is the first one inside the block.
On Error Resume Next
Dim calls, v, i, x, o
Function FailOnce()
    calls = calls + 1
    If calls = 1 Then Err.Raise 11
    FailOnce = False
End Function

calls = 0
Do While FailOnce()
    WScript.Echo "do body", Err.Number ' expect: do body 11
Loop
WScript.Echo "after do", calls ' expect: after do 2

Err.Clear
calls = 0
Do
    WScript.Echo "loop body" ' expect: loop body
Loop While 1 / 0
WScript.Echo "after loop", Err.Number ' expect: after loop 11

Err.Clear
v = "before"
For Each v In 42
    WScript.Echo "each body", v, Err.Number ' expect: each body before 451
Next
WScript.Echo "after each" ' expect: after each

Err.Clear
For i = CInt("x") To 3
    WScript.Echo "for body", Err.Number ' expect: for body 13
Next
WScript.Echo "after for", Err.Number ' expect: after for 92

Err.Clear
For x = 1 / 0 To 100
Next
WScript.Echo Err.Number ' expect: 92

Err.Clear
Select Case 1 / 0
Case 5
    WScript.Echo "first case", Err.Number ' expect: first case 11
Case Else
    WScript.Echo "else"
End Select

Err.Clear
Select Case 3
Case 1
    WScript.Echo "one"
Case CLng("y")
    WScript.Echo "failing case", Err.Number ' expect: failing case 13
Case 3
    WScript.Echo "three"
End Select

Err.Clear
With CreateObject("No.Such.Thing")
    WScript.Echo "with body", Err.Number ' expect: with body 429
    .Member = 1
    WScript.Echo Err.Number ' expect: 424
End With

' Nothing is a fine With object until a member is used.
On Error GoTo 0
Set o = Nothing
With o
    WScript.Echo "with nothing" ' expect: with nothing
End With
With o
    .Something
End With
' expect error: 424
