' Parsing corners that scripts written for the language rely on.
Dim x, y, o
' An End right after a statement on the same line, without ":".
If False Then x = 1 Else x = 3 End If
WScript.Echo x ' expect: 3
If True Then
    x = 4 End If
WScript.Echo x ' expect: 4
Sub OneLiner : x = 5 End Sub
OneLiner
WScript.Echo x ' expect: 5
Function Twice(v) : Twice = 2 * v End Function
WScript.Echo Twice(4) ' expect: 8

' Single-line If forms.
If True Then : x = 6
WScript.Echo x ' expect: 6
If False Then x = 7 Else:
WScript.Echo x ' expect: 6
If False Then x = 1 Else x = 2 End If
WScript.Echo x ' expect: 2
If True Then x = 10 : y = 11 Else x = 0
WScript.Echo x, y ' expect: 10 11

' Procedures inside blocks are defined all the same; the last definition wins.
If False Then
    Sub Hidden : WScript.Echo "hoisted" : End Sub
End If
Hidden ' expect: hoisted
Function Version : Version = 1 : End Function
Function Version : Version = 2 : End Function
WScript.Echo Version ' expect: 2

' Hex literals stop at the last hex digit; "&h" without one is "&" then h.
WScript.Echo &h01or&h02, TypeName(&hffff), &hffff, &hffff&, TypeName(&hffff&) ' expect: 3 Integer -1 65535 Long
Dim hi : hi = "!"
WScript.Echo "x" &hi ' expect: x!
WScript.Echo &o17, &h7FFFFFFF, &hFFFFFFFF ' expect: 15 2147483647 -1

' "=>" and "=<".
WScript.Echo 3 => 2, 3 =< 2 ' expect: True False

' A continuation before ".Member"; a parenthesised callee.
Class C
    Public Name
    Function M() : M = "m" : End Function
    Function Self() : Set Self = Me : End Function
End Class
Set o = New C
o.Name = "n"
WScript.Echo o _
    .Name ' expect: n
WScript.Echo o.Self() _
    .M() ' expect: m
Call (New C).M()
y = (o.Self).M()
WScript.Echo y ' expect: m
Function Pick(a) : Pick = Array("p", "q") : End Function
y = (Pick(0))(1)
WScript.Echo y ' expect: q

' Me in global code is the global object.
Dim answer : answer = 42
WScript.Echo Me.answer, Me.Twice(2) ' expect: 42 4

' ".member" outside With compiles and fails only when reached.
On Error Resume Next
If False Then x = .Missing
x = .Missing
WScript.Echo Err.Number ' expect: 505
