Option Explicit
Dim ok
ok = 1
missing = ok
' expect error: 500 line 4
