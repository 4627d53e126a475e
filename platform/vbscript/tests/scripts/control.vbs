' If, Select Case, loops, Exit, With.
Dim i, s, total

For i = 1 To 3
    If i = 1 Then
        s = "one"
    ElseIf i = 2 Then
        s = "two"
    Else
        s = "many"
    End If
    WScript.Echo s
Next
' expect: one
' expect: two
' expect: many
WScript.Echo i ' expect: 4

If 1 > 2 Then WScript.Echo "no" Else WScript.Echo "single line else" ' expect: single line else
If True Then s = "a" : s = s & "b"
WScript.Echo s ' expect: ab

total = 0
For i = 10 To 1 Step -3
    total = total + i
Next
WScript.Echo total, i ' expect: 22 -2

For i = 1 To 0
    WScript.Echo "never"
Next

total = 0
For i = 0.5 To 2 Step 0.5
    total = total + i
Next
WScript.Echo total ' expect: 5

Function Classify(v)
    Select Case v
        Case 1, 2, 3
            Classify = "small"
        Case 4 To 6
            Classify = "medium"
        Case "x", "y"
            Classify = "letter"
        Case Is > 100
            Classify = "huge"
        Case Else
            Classify = "other"
    End Select
End Function
WScript.Echo Classify(2), Classify(5), Classify(101), Classify(50) ' expect: small medium huge other
WScript.Echo Classify("2") ' expect: small
' A text that is no number meets the numeric constant of the first Case.
On Error Resume Next
WScript.Echo Classify("y")
WScript.Echo Err.Number ' expect: 13
Err.Clear
On Error GoTo 0

i = 0
Do While i < 5
    i = i + 1
    If i = 3 Then Exit Do
Loop
WScript.Echo i ' expect: 3

i = 0
Do
    i = i + 2
Loop Until i >= 7
WScript.Echo i ' expect: 8

i = 10
Do Until i = 10
    i = i + 1
Loop
WScript.Echo i ' expect: 10

i = 10
Do
    i = i + 1
Loop While i < 5
WScript.Echo i ' expect: 11

i = 0
While i < 4
    i = i + 1
Wend
WScript.Echo i ' expect: 4

' Exit For leaves the inner loop only.
Dim j, pairs
pairs = ""
For i = 1 To 3
    For j = 1 To 3
        If j > i Then Exit For
        pairs = pairs & i & j & " "
    Next
Next
WScript.Echo Trim(pairs) ' expect: 11 21 22 31 32 33

' Exit Do from inside a While loop nested in Do.
i = 0
Do
    While True
        i = i + 1
        If i > 2 Then Exit Do
    Wend
Loop
WScript.Echo i ' expect: 3

For Each s In Array("a", "b")
    WScript.Echo s
Next
' expect: a
' expect: b

Dim grid(1, 1)
grid(0, 0) = 1 : grid(1, 0) = 2 : grid(0, 1) = 3 : grid(1, 1) = 4
total = ""
For Each s In grid
    total = total & s
Next
WScript.Echo total ' expect: 1234

Class Point
    Public X, Y
End Class
Dim pt
Set pt = New Point
With pt
    .X = 3
    .Y = .X * 2
End With
WScript.Echo pt.X, pt.Y ' expect: 3 6

' A For loop variable changed in the body changes the loop.
total = 0
For i = 1 To 10
    total = total + 1
    i = i + 1
Next
WScript.Echo total ' expect: 5
