' String functions.
WScript.Echo Len("hello"), Left("hello", 2), Right("hello", 3), Mid("hello", 2, 3), Mid("hello", 4) ' expect: 5 he llo ell lo
WScript.Echo InStr("hello", "l"), InStr(4, "hello", "l"), InStr("hello", "z"), InStr("Hello", "h"), InStr(1, "Hello", "h", 1) ' expect: 3 4 0 0 1
WScript.Echo InStrRev("a/b/c", "/"), InStrRev("a/b/c", "/", 3) ' expect: 4 2
WScript.Echo Replace("a-b-c", "-", "+"), Replace("aAa", "a", "x", 1, -1, 1), Replace("abcabc", "b", "", 3) ' expect: a+b+c xxx cac
WScript.Echo Replace("a-b-c", "-", "", 1, 1) ' expect: ab-c
WScript.Echo UCase("MiXed"), LCase("MiXed") ' expect: MIXED mixed
WScript.Echo "[" & Trim("  x  ") & "][" & LTrim("  x ") & "][" & RTrim(" x  ") & "]" ' expect: [x][x ][ x]
WScript.Echo "[" & Space(3) & "]", String(3, "ab"), String(2, 65) ' expect: [   ] aaa AA
WScript.Echo StrComp("a", "B"), StrComp("a", "A", 1), StrComp("b", "a") ' expect: 1 0 1
WScript.Echo StrReverse("abc") ' expect: cba
Dim parts
parts = Split("a,b,,c", ",")
WScript.Echo UBound(parts), parts(3), Join(parts, "|") ' expect: 3 c a|b||c
WScript.Echo UBound(Split("")), UBound(Split("a b")), Join(Split("a,b,c", ",", 2), "|") ' expect: -1 1 a|b,c
WScript.Echo Join(Filter(Array("apple", "banana", "cherry"), "an")), Join(Filter(Array("apple", "banana"), "an", False)) ' expect: banana apple
WScript.Echo Chr(65), Asc("A"), ChrW(8364), AscW(ChrW(8364)), Asc(Chr(128)) ' expect: A 65 € 8364 128
WScript.Echo Len(vbCrLf), Asc(vbTab), Len(vbNullString) ' expect: 2 9 0
WScript.Echo "x" & 1.5 & True & Empty ' expect: x1.5True
WScript.Echo FormatNumber(1234.567), FormatNumber(0.5, 0), FormatNumber(-1234.5, 1), FormatNumber(0.25, 2, 0) ' expect: 1,234.57 1 -1,234.5 .25
WScript.Echo FormatNumber(1234567, 0, , , 0), FormatNumber(-5, 2, , -1) ' expect: 1234567 (5.00)
WScript.Echo Len(123), Len(Empty) ' expect: 3 0

' The Mid statement overwrites part of a variable, never past either string's end.
Dim ms : ms = "abcdef"
Mid(ms, 2, 3) = "XYZW"
WScript.Echo ms ' expect: aXYZef
Mid(ms, 5) = "123"
WScript.Echo ms ' expect: aXYZ12
Mid(ms, 1, 1) = ""
WScript.Echo ms, Len(ms) ' expect: aXYZ12 6
On Error Resume Next
Mid(ms, 7) = "q"
WScript.Echo Err.Number, ms ' expect: 5 aXYZ12
