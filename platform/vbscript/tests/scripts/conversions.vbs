' Conversion and comparison rules of the variant subtypes.
Dim s, n, e
s = "10" : n = 9
WScript.Echo s > n ' expect: False
WScript.Echo "10" = 10, s = 10 ' expect: True True
WScript.Echo s = n + 1 ' expect: True
WScript.Echo "abc" < "abd", "B" < "a" ' expect: True True
WScript.Echo e = 0, e = "", IsEmpty(e) ' expect: True True True
WScript.Echo "5" + 3, "5" & 3, 5 + "3.5" ' expect: 8 53 8.5
WScript.Echo "a" + "b", TypeName("1" + "2") ' expect: ab String
WScript.Echo True + True, TypeName(True + 1) ' expect: -2 Integer
WScript.Echo CInt(2.5), CInt(3.5), CInt(-2.5), CLng("  42 ") ' expect: 2 4 -2 42
WScript.Echo Round(2.5), Round(3.5), Round(-2.5), Round(2.345, 2), Round(1.005, 2) ' expect: 2 4 -2 2.34 1
WScript.Echo Int(-2.5), Fix(-2.5), Int(2.7), Fix(2.7) ' expect: -3 -2 2 2
WScript.Echo CBool("true"), CBool(0), CBool("0"), CBool(-3) ' expect: True False False True
WScript.Echo CStr(1.5), CStr(1 / 3), CStr(1E+20), CStr(True) ' expect: 1.5 0.333333333333333 1E+20 True
WScript.Echo CDbl("1e3"), CDbl("&H10"), TypeName(CDbl(1)), CDbl("1D3"), IsNumeric("2d1") ' expect: 1000 16 Double 1000 True
WScript.Echo Hex(255), Hex(-1), Hex(65536), Oct(8) ' expect: FF FFFF 10000 10
WScript.Echo TypeName(CByte(200)), TypeName(CSng(1.5)), CSng(1.1) ' expect: Byte Single 1.1
WScript.Echo 10 / 4, 10 \ 4, 2.5 \ 1, 3.5 \ 1 ' expect: 2.5 2 2 4
WScript.Echo -7 Mod 2, 7.6 Mod 2 ' expect: -1 0
WScript.Echo VarType(Empty), VarType(Null), VarType(1), VarType(100000), VarType("s"), VarType(Array()) ' expect: 0 1 2 3 8 8204
WScript.Echo IsNumeric("12.5"), IsNumeric("abc"), IsNumeric(""), IsNumeric(Empty), IsNumeric(" 7 ") ' expect: True False False True True
WScript.Echo 32767 + 1, TypeName(32767 + 1), TypeName(2147483647 + 1) ' expect: 32768 Long Double

' Null propagation.
Dim nl
nl = Null
WScript.Echo IsNull(nl + 1), IsNull(nl & ""), IsNull(nl = 1), IsNull(Len(nl)) ' expect: True False True True
WScript.Echo nl & "text" ' expect: text
WScript.Echo False And nl, True Or nl, IsNull(True And nl), IsNull(Not nl) ' expect: False True True True
If nl Then WScript.Echo "null is true" Else WScript.Echo "null is false" ' expect: null is false
WScript.Echo TypeName(nl) ' expect: Null
On Error Resume Next
WScript.Echo CStr(nl)
WScript.Echo Err.Number ' expect: 94

' Number text with group separators and a currency sign, as the US locale's
' conversions read it; the engine's own formatted numbers read back.
WScript.Echo CLng("1,234"), CDbl("1,234.5"), CCur("$1,234.50"), CDbl("-$12"), CDbl("$-1,000") ' expect: 1234 1234.5 1234.5 -12 -1000
WScript.Echo IsNumeric("1,234"), IsNumeric("$12"), IsNumeric("1,,2"), IsNumeric(",12"), IsNumeric("12,"), IsNumeric("1.2,3"), IsNumeric("$") ' expect: True True False False False False False
WScript.Echo CDbl(FormatNumber(1234.5, 2)), "1,000" + 1 ' expect: 1234.5 1001
