' Currency: four decimal places in a 64-bit integer, rounded half to even.
Dim c, big
c = CCur(1.5)
WScript.Echo VarType(c), TypeName(c), c ' expect: 6 Currency 1.5
WScript.Echo CCur(0.000149), CCur("0.00015"), CCur("0.00025"), CCur("0.00035"), CCur(-0.00005) ' expect: 0.0001 0.0002 0.0002 0.0004 0
WScript.Echo CCur(1.23456), CCur("12.3"), CCur(True), CCur(Empty), CCur("&H10") ' expect: 1.2346 12.3 -1 0 16
big = CCur("922337203685477.5807")
WScript.Echo big, -big ' expect: 922337203685477.5807 -922337203685477.5807

' Which operations stay Currency.
WScript.Echo TypeName(c + 1), TypeName(c + CLng(1)), TypeName(c * c), TypeName(c - True) ' expect: Currency Currency Currency Currency
WScript.Echo TypeName(c + 1.5), TypeName(c * CSng(2)), TypeName(c / 2), TypeName(c + "1") ' expect: Double Double Double Double
WScript.Echo TypeName(c \ 1), TypeName(c Mod 2), TypeName(c And 1), TypeName(-c), TypeName(c ^ 2) ' expect: Long Long Long Currency Double
WScript.Echo TypeName(c + Date), c + 1, c * 3, c - 2 ' expect: Date 2.5 4.5 -0.5
WScript.Echo CCur(1.23456) * CCur(2), CCur(0.0001) * CCur(0.5), CCur(0.0003) * CCur(0.5) ' expect: 2.4692 0 0.0002
WScript.Echo CCur("0.1") + CCur("0.2") = CCur("0.3"), 0.1 + 0.2 = 0.3, CCur(1.5) = 1.5, big > CCur(1) ' expect: True False True True

' Built-ins given Currency.
WScript.Echo Int(CCur(-1.5)), Fix(CCur(-1.5)), TypeName(Int(c)), Abs(CCur(-3)), TypeName(Abs(c)) ' expect: -2 -1 Currency 3 Currency
WScript.Echo Round(CCur(2.345), 2), Round(CCur(2.5)), Round(CCur(3.5)), TypeName(Round(c)) ' expect: 2.34 2 4 Currency
WScript.Echo CStr(CCur(1.1)), CDbl(c), CLng(c), CInt(CCur(2.5)), IsNumeric(c) ' expect: 1.1 1.5 2 2 True

' Text of money and percentages.
WScript.Echo FormatCurrency(1234.567), FormatCurrency(-5), FormatCurrency(-5, 0, , 0), FormatCurrency(c, 1) ' expect: $1,234.57 ($5.00) -$5 $1.5
WScript.Echo FormatPercent(0.1234), FormatPercent(-0.5, 0), FormatPercent(1234.5, 1, , , 0), FormatPercent(0.005, 1, 0) ' expect: 12.34% -50% 123450.0% .5%

' Errors.
On Error Resume Next
c = big + CCur(0.0001)
WScript.Echo Err.Number ' expect: 6
Err.Clear
c = CCur("922337203685478")
WScript.Echo Err.Number ' expect: 6
Err.Clear
c = -CCur("-922337203685477.5808")
WScript.Echo Err.Number ' expect: 6
Err.Clear
c = CCur("abc")
WScript.Echo Err.Number ' expect: 13
Err.Clear
c = CCur(Null)
WScript.Echo Err.Number ' expect: 94
