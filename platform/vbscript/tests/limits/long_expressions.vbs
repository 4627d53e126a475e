' One expression of 100,000 terms, through Eval and Execute: evaluated and
' freed with loops, never by recursion down the chain.
Dim code, i, parts()
ReDim parts(99999)
For i = 0 To 99999
    parts(i) = "1"
Next
code = Join(parts, " + ")
WScript.Echo Len(code) > 120000, Eval(code) ' expect: True 100000

For i = 0 To 99999
    parts(i) = """a"""
Next
Execute "x = " & Join(parts, " & ")
WScript.Echo Len(x) ' expect: 100000

' Every binary operator level, left to right, still in order.
For i = 0 To 99999
    parts(i) = "1"
Next
WScript.Echo Eval(Join(parts, " - ")) ' expect: -99998
WScript.Echo Eval(Join(parts, " ^ ") & " > 0") ' expect: True
WScript.Echo Eval("(" & Join(parts, " = ") & ") & ""!""") ' expect: False!
