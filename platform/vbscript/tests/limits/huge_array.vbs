' Arrays beyond the element limit are "Out of memory".
Dim a()
On Error Resume Next
ReDim a(100000000)
WScript.Echo Err.Number, Err.Description ' expect: 7 Out of memory
Err.Clear
ReDim a(5000, 5000)
WScript.Echo Err.Number ' expect: 7
Err.Clear
ReDim a(-5)
WScript.Echo Err.Number ' expect: 9
On Error GoTo 0
Sub Fixed()
    Dim b(2000, 2000, 2000)
End Sub
Fixed
' expect error: 7 line 14
