' Doubling a string without end stops at the string limit.
Dim s, rounds
s = "x"
On Error Resume Next
Do
    s = s & s
    rounds = rounds + 1
Loop While Err.Number = 0 And rounds < 100
WScript.Echo Err.Number, Err.Description, rounds < 100 ' expect: 14 Out of string space True
Err.Clear
s = Space(2000000000)
WScript.Echo Err.Number ' expect: 14
Err.Clear
s = String(2000000000, "a")
WScript.Echo Err.Number ' expect: 14
Err.Clear
s = Replace(String(1000000, "a"), "a", String(1000, "b"))
WScript.Echo Err.Number ' expect: 14
On Error GoTo 0
s = Space(100) & s
s = s & s
s = s & s & s & s & s & s & s & s & s & s & s & s & s & s & s & s & s & s & s & s & s & s & s & s & s & s & s & s & s & s
' expect error: 14
