' The stack error can be trapped; the script goes on afterwards.
Dim depth
Sub Down()
    depth = depth + 1
    Down
End Sub
On Error Resume Next
Down
WScript.Echo Err.Number, depth > 100 ' expect: 28 True
Err.Clear
' Recursion through Eval is limited the same way.
Function ViaEval(n)
    ViaEval = Eval("ViaEval(n + 1)")
End Function
x = ViaEval(1)
WScript.Echo Err.Number ' expect: 28
