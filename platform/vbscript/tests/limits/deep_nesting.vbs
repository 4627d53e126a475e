' Deeply nested expressions and blocks are refused, not a crash.
Dim e
On Error Resume Next
e = Eval(String(5000, "(") & "1" & String(5000, ")"))
WScript.Echo Err.Number ' expect: 28
Err.Clear
e = Eval(String(20000, "-") & "1")
WScript.Echo Err.Number ' expect: 28
Err.Clear
Execute Replace(Space(3000), " ", "If True Then" & vbLf)
WScript.Echo Err.Number ' expect: 28
Err.Clear
e = Eval(String(50, "(") & "2" & String(50, ")"))
WScript.Echo e ' expect: 2
