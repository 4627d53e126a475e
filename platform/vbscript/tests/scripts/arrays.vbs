' Fixed and dynamic arrays, ReDim Preserve, several dimensions, value semantics.
Dim a(3), b(), m(2, 3), c, d, i
WScript.Echo UBound(a), LBound(a), IsArray(a), IsArray(b) ' expect: 3 0 True True
WScript.Echo UBound(m, 1), UBound(m, 2) ' expect: 2 3
m(2, 3) = "corner"
WScript.Echo m(2, 3) ' expect: corner

ReDim b(2)
b(0) = "x" : b(1) = "y" : b(2) = "z"
ReDim Preserve b(4)
WScript.Echo UBound(b), b(0) & b(1) & b(2), IsEmpty(b(4)) ' expect: 4 xyz True
ReDim Preserve b(1)
WScript.Echo UBound(b), Join(b, ",") ' expect: 1 x,y
ReDim b(1)
WScript.Echo IsEmpty(b(0)) ' expect: True

ReDim c(1, 1)
c(1, 1) = 5
ReDim Preserve c(1, 3)
WScript.Echo c(1, 1), UBound(c, 2) ' expect: 5 3

' Assignment copies an array.
c = Array(1, 2, 3)
d = c
d(0) = 99
WScript.Echo c(0), d(0) ' expect: 1 99

' ByVal copies, ByRef shares.
Sub ChangeByVal(ByVal arr)
    arr(0) = "changed"
End Sub
Sub ChangeByRef(arr)
    arr(0) = "changed"
End Sub
ChangeByVal c
WScript.Echo c(0) ' expect: 1
ChangeByRef c
WScript.Echo c(0) ' expect: changed

Function MakeArray(n)
    Dim r(), k
    ReDim r(n - 1)
    For k = 0 To n - 1
        r(k) = k * k
    Next
    MakeArray = r
End Function
WScript.Echo Join(MakeArray(4), " ") ' expect: 0 1 4 9

WScript.Echo UBound(Array()) ' expect: -1
Erase c
WScript.Echo IsArray(c) ' expect: True
Erase a
WScript.Echo UBound(a), IsEmpty(a(0)) ' expect: 3 True

' Arrays of arrays.
Dim outer
outer = Array(Array(1, 2), Array(3, 4))
WScript.Echo outer(1)(0) ' expect: 3

' ReDim of a fixed array fails.
On Error Resume Next
ReDim a(5)
WScript.Echo Err.Number ' expect: 10
Err.Clear
WScript.Echo a(4)
WScript.Echo Err.Number, Err.Description ' expect: 9 Subscript out of range
