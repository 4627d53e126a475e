' Unbounded recursion ends in "Out of stack space", not a crash.
Function Deep(n)
    Deep = Deep(n + 1)
End Function
WScript.Echo "start" ' expect: start
Deep 1
' expect error: 28 line 3
