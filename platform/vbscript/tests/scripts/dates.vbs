' Dates and times, written the US way.
Dim d
d = #1/15/2020 10:30:00 AM#
WScript.Echo d ' expect: 1/15/2020 10:30:00 AM
WScript.Echo Year(d), Month(d), Day(d), Hour(d), Minute(d), Second(d) ' expect: 2020 1 15 10 30 0
WScript.Echo Weekday(d), Weekday(d, vbMonday), WeekdayName(Weekday(d)), MonthName(1, True) ' expect: 4 3 Wednesday Jan
WScript.Echo DateSerial(2020, 2, 29), DateSerial(2020, 13, 1), DateSerial(2021, 3, 0) ' expect: 2/29/2020 1/1/2021 2/28/2021
WScript.Echo TimeSerial(14, 5, 9), TimeSerial(0, 90, 0) ' expect: 2:05:09 PM 1:30:00 AM
WScript.Echo DateAdd("d", 20, #1/15/2020#), DateAdd("m", 1, #1/31/2020#), DateAdd("yyyy", -1, #2/29/2020#) ' expect: 2/4/2020 2/29/2020 2/28/2019
WScript.Echo DateAdd("h", 3, d), DateAdd("n", -30, d) ' expect: 1/15/2020 1:30:00 PM 1/15/2020 10:00:00 AM
WScript.Echo DateDiff("d", #1/1/2020#, #3/1/2020#), DateDiff("m", #1/31/2020#, #2/1/2020#), DateDiff("yyyy", #12/31/2019#, #1/1/2020#) ' expect: 60 1 1
WScript.Echo DateDiff("h", #1/1/2020 11:59:00 PM#, #1/2/2020 12:01:00 AM#), DateDiff("s", #1/1/2020#, #1/1/2020 0:01:00#) ' expect: 1 60
WScript.Echo DateDiff("ww", #1/4/2020#, #1/5/2020#), DateDiff("w", #1/1/2020#, #1/15/2020#) ' expect: 1 2
WScript.Echo DateValue("March 3, 2021"), DateValue("2021-03-04"), CDate("12/25/2020") ' expect: 3/3/2021 3/4/2021 12/25/2020
WScript.Echo FormatDateTime(d, vbLongDate), FormatDateTime(d, vbShortDate) ' expect: Wednesday, January 15, 2020 1/15/2020
WScript.Echo FormatDateTime(d, vbLongTime), FormatDateTime(d, vbShortTime) ' expect: 10:30:00 AM 10:30
WScript.Echo IsDate("1/1/2000"), IsDate("not a date"), IsDate(d), TypeName(d) ' expect: True False True Date
WScript.Echo #1/2/2020# - #1/1/2020#, TypeName(#1/2/2020# - #1/1/2020#), TypeName(d + 1) ' expect: 1 Double Date
WScript.Echo #1/1/2020# < #1/2/2020#, CDate("10:00 PM") ' expect: True 10:00:00 PM
WScript.Echo IsDate(Now), Year(Date) >= 2024, Time < 1 ' expect: True True True

' DatePart: every interval, first day of the week and first week of the year.
Dim dp : dp = #3/15/2021 2:35:20 PM#
WScript.Echo DatePart("yyyy", dp), DatePart("q", dp), DatePart("m", dp), DatePart("y", dp), DatePart("d", dp) ' expect: 2021 1 3 74 15
WScript.Echo DatePart("w", dp), DatePart("w", dp, vbMonday), DatePart("ww", dp), DatePart("h", dp), DatePart("n", dp), DatePart("s", dp) ' expect: 2 1 12 14 35 20
WScript.Echo DatePart("ww", #1/1/2021#), DatePart("ww", #1/1/2021#, vbMonday, vbFirstFourDays), DatePart("ww", #1/1/2021#, vbSunday, vbFirstFullWeek) ' expect: 1 53 52
WScript.Echo DatePart("ww", #1/4/2021#, vbMonday, vbFirstFourDays), IsNull(DatePart("d", Null)), TypeName(DatePart("d", dp)) ' expect: 1 True Integer
On Error Resume Next
dp = DatePart("x", dp)
WScript.Echo Err.Number ' expect: 5

' Dates and numbers out of range raise Overflow (6), never a broken value.
Dim ovf, ovc
On Error Resume Next
For Each ovc In Array("CDate(1E+308)", "DateSerial(9999, 12, 31) + 1", "CDate(-700000)", "Round(1E+308, 2147483647)", "FormatPercent(1E+307)", "#12/31/9999# + 1")
    Err.Clear
    ovf = Eval(ovc)
    WScript.Echo ovc, Err.Number
Next
On Error GoTo 0
' expect: CDate(1E+308) 6
' expect: DateSerial(9999, 12, 31) + 1 6
' expect: CDate(-700000) 6
' expect: Round(1E+308, 2147483647) 6
' expect: FormatPercent(1E+307) 6
' expect: #12/31/9999# + 1 6
WScript.Echo CDate(2958465), DateSerial(9999, 12, 31) - 1 ' expect: 12/31/9999 12/30/9999
