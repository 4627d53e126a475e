' Null where text must be raises 94; conversions called as statements 458;
' syntax errors in code given as text.
Dim cases, i, r, nl
nl = Null
On Error Resume Next
cases = Array("InStrRev(nl, ""a"")", "InStrRev(""abc"", nl)", "Split(nl)", "Split(""a b"", nl)", _
              "Replace(nl, ""a"", ""b"")", "Replace(""abc"", ""a"", nl)", "Mid(nl, 1)", "Mid(""abc"", nl)", _
              "Join(nl)", "Join(Array(1, 2), nl)")
For i = 0 To UBound(cases)
    Err.Clear
    r = Eval(cases(i))
    WScript.Echo cases(i), Err.Number
Next
' expect: InStrRev(nl, "a") 94
' expect: InStrRev("abc", nl) 94
' expect: Split(nl) 94
' expect: Split("a b", nl) 94
' expect: Replace(nl, "a", "b") 94
' expect: Replace("abc", "a", nl) 94
' expect: Mid(nl, 1) 94
' expect: Mid("abc", nl) 94
' expect: Join(nl) 94
' expect: Join(Array(1, 2), nl) 94
Err.Clear
Call CInt(1)
WScript.Echo Err.Number ' expect: 458
Err.Clear
CStr 1
WScript.Echo Err.Number ' expect: 458
Err.Clear
Call Len("x")
WScript.Echo Err.Number ' expect: 0
cases = Array("1 +", "* 2", "(1 + )", "f(1, *)", "x = 1 : y")
For i = 0 To UBound(cases)
    Err.Clear
    r = Eval(cases(i))
    WScript.Echo Err.Number
Next
' expect: 1023
' expect: 1002
' expect: 1002
' expect: 1002
' expect: 1025
