' Sub and Function, ByRef (the default) and ByVal, results, Exit, Call.
Option Explicit
Dim n, s

Sub AddOne(x)
    x = x + 1
End Sub

Sub AddOneByVal(ByVal x)
    x = x + 1
End Sub

Function Twice(ByVal x)
    Twice = x * 2
End Function

Function Early(x)
    Early = "start"
    If x > 0 Then Exit Function
    Early = "end"
End Function

Sub Greet(name, greeting)
    s = greeting & ", " & name
    If name = "" Then Exit Sub
    s = s & "!"
End Sub

n = 1
AddOne n
WScript.Echo n          ' expect: 2
AddOneByVal n
WScript.Echo n          ' expect: 2
Call AddOne(n)
WScript.Echo n          ' expect: 3
AddOne (n)              ' parentheses make a copy
WScript.Echo n          ' expect: 3
AddOne n + 0
WScript.Echo n          ' expect: 3
WScript.Echo Twice(21)  ' expect: 42
WScript.Echo Early(1), Early(0) ' expect: start end
Greet "Ann", "Hello"
WScript.Echo s          ' expect: Hello, Ann!
Call Greet("", "Hi")
WScript.Echo s          ' expect: Hi, 

Function Fact(k)
    If k <= 1 Then
        Fact = 1
    Else
        Fact = k * Fact(k - 1)
    End If
End Function
WScript.Echo Fact(10)   ' expect: 3628800

Function NoResult()
End Function
WScript.Echo IsEmpty(NoResult()) ' expect: True

' A function's name inside it is its result variable.
Function Accumulate(list)
    Dim item
    Accumulate = 0
    For Each item In list
        Accumulate = Accumulate + item
    Next
End Function
WScript.Echo Accumulate(Array(1, 2, 3, 4)) ' expect: 10

' ByRef array elements are passed by reference, expressions as copies.
Dim arr(2)
arr(0) = 5
Sub SetTo9(v)
    v = 9
End Sub
SetTo9 arr(0)
WScript.Echo arr(0) ' expect: 9
SetTo9 arr(1) + 1
WScript.Echo arr(1) ' expect: 

' Swapping through ByRef.
Sub Swap(a, b)
    Dim t
    t = a : a = b : b = t
End Sub
Dim p, q
p = "left" : q = "right"
Swap p, q
WScript.Echo p, q ' expect: right left

' Calling a procedure declared later in the file.
WScript.Echo Later() ' expect: later
Function Later
    Later = "later"
End Function
