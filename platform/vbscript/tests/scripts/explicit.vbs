Option Explicit
' Under Option Explicit an undeclared name is error 500 when it runs.
Dim declared
declared = 1
On Error Resume Next
undeclared = 2
WScript.Echo Err.Number, Err.Description ' expect: 500 Variable is undefined
Err.Clear
WScript.Echo notThere + 1
WScript.Echo Err.Number ' expect: 500
Err.Clear

Sub UsesLocal()
    On Error Resume Next
    Dim mine
    mine = 3
    other = 4
    WScript.Echo mine, Err.Number
End Sub
UsesLocal ' expect: 3 500
Err.Clear

' ReDim declares the array it names.
ReDim grown(2)
WScript.Echo UBound(grown), Err.Number ' expect: 2 0

' Without a trap in the procedure the error leaves it at once.
Sub Stops()
    WScript.Echo "in"
    other = 4
    WScript.Echo "not reached"
End Sub
Stops ' expect: in
WScript.Echo Err.Number ' expect: 500
Err.Clear

' A global declared later by ExecuteGlobal becomes visible.
ExecuteGlobal "Dim lateComer : lateComer = ""here"""
WScript.Echo lateComer ' expect: here
