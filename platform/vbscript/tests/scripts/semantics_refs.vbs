' Comparison of strings with numbers and Booleans, Single with Double.
Dim s, n, b, sg
s = "10" : n = 9 : b = True
WScript.Echo s > n, s = n + 1, "abc" > n ' expect: False True True
WScript.Echo "10" = 10, "10" > 9, s = 10 ' expect: True True True
WScript.Echo "True" = b, "true" = b, "-1" = b, b = "True" ' expect: True False False True
sg = CSng(1.1)
WScript.Echo sg = 1.1, 1.1 = sg, sg < 1.1, CSng(0.1) = 0.1 ' expect: True True False True
Select Case "5"
Case 4
    WScript.Echo "four"
Case 5
    WScript.Echo "five" ' expect: five
End Select

' An array element passed to a procedure is passed by reference.
Sub Bump(v)
    v = v + 1
End Sub
Sub BumpByVal(ByVal v)
    v = v + 1
End Sub
Dim a(2), grid(1, 1)
a(0) = 1 : a(1) = 1 : grid(1, 0) = 10
Bump a(0)
Bump grid(1, 0)
BumpByVal a(1)
WScript.Echo a(0), grid(1, 0), a(1) ' expect: 2 11 1
Bump(a(0))
WScript.Echo a(0) ' expect: 2
Call Bump(a(0))
WScript.Echo a(0) ' expect: 3
Dim fromFunction
Function Twice(v)
    v = v * 2
    Twice = v
End Function
fromFunction = Twice(a(0))
WScript.Echo fromFunction, a(0) ' expect: 6 6
' The procedure may replace the array meanwhile: the element goes back if it still exists.
Dim d
d = Array(1, 2)
Sub Shrink(v)
    ReDim d(0)
    v = 99
End Sub
Shrink d(1)
WScript.Echo UBound(d), d(0) ' expect: 0 
Shrink d(0)
WScript.Echo d(0) ' expect: 99

' Nested arrays are assigned in place.
Dim x
x = Array(Array(1, 2), Array(3))
x(0)(1) = 5
x(1)(0) = x(1)(0) + 1
WScript.Echo x(0)(0), x(0)(1), x(1)(0) ' expect: 1 5 4

' An object alone as a statement calls its default member.
Class Counter
    Public Hits
    Public Default Sub Hit()
        Hits = Hits + 1
    End Sub
End Class
Dim c : Set c = New Counter
c
c
WScript.Echo c.Hits ' expect: 2

' Property Let given an object receives the object.
Class Holder
    Public Got
    Public Property Let Item(v)
        Got = TypeName(v)
    End Property
    Public Property Get Size
        Size = 3
    End Property
End Class
Dim h : Set h = New Holder
h.Item = c
WScript.Echo h.Got ' expect: Counter
On Error Resume Next
n = h.Size(0)
WScript.Echo Err.Number ' expect: 438
Err.Clear
n = "abc" = 5
WScript.Echo Err.Number ' expect: 13
