' Built-ins: Stop, locale, Escape/Unescape, Erase of several names, Rnd(0)
' first, InStrRev corners, Eval/Execute/GetRef argument types.
Stop
WScript.Echo GetLocale(), SetLocale(1033), GetLocale() ' expect: 1033 1033 1033
WScript.Echo Escape("a b+<é>€"), Unescape("a%20b%u20AC%zz") ' expect: a%20b+%3C%E9%3E%u20AC a b€%zz
WScript.Echo Unescape(Escape("x=1&y=""2""")) ' expect: x=1&y="2"
Dim a(2), b, c
a(0) = 1 : b = Array(1, 2)
Erase a, b
WScript.Echo IsEmpty(a(0)), IsArray(b) ' expect: True True
WScript.Echo InStrRev("", "", 3, 0), InStrRev("abc", "", 2), InStrRev("abcabc", "bc") ' expect: 0 2 5
WScript.Echo IsNull(Eval(Null)), IsEmpty(Eval(Empty)), Eval(42) ' expect: True True 42
On Error Resume Next
c = UBound(b)
WScript.Echo Err.Number ' expect: 9
Err.Clear
Execute 42
WScript.Echo Err.Number ' expect: 13
Err.Clear
Set c = GetRef(1)
WScript.Echo Err.Number ' expect: 13
Err.Clear
' Option Explicit in executed text stays there.
ExecuteGlobal "Option Explicit"
Execute "fresh = 5"
WScript.Echo Err.Number, fresh ' expect: 0 5
