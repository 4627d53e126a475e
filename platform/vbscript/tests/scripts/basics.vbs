' Values, operators and precedence.
Dim a, b
a = 5 : b = 3
WScript.Echo a + b, a - b, a * b, a / b ' expect: 8 2 15 1.66666666666667
WScript.Echo 2 ^ 3 ^ 2, -2 ^ 2, 2 ^ -1   ' expect: 64 4 0.5
WScript.Echo 7 \ 2, -7 \ 2, 7 Mod 3, -7 Mod 3, 7 Mod -3 ' expect: 3 -3 1 -1 1
WScript.Echo 1 + 2 * 3 - 4 / 2            ' expect: 5
WScript.Echo "a" & 1 + 2                  ' expect: a3
WScript.Echo Not 1 = 2, True And False Or True ' expect: True True
WScript.Echo 6 And 3, 6 Or 3, 6 Xor 3, Not 0   ' expect: 2 7 5 -1
WScript.Echo TypeName(32767 + 1), TypeName(1.5), TypeName("x") ' expect: Long Double String
WScript.Echo &HFF, &H10, &HFFFF, &O17   ' expect: 255 16 -1 15
WScript.Echo "say ""hi""" ' expect: say "hi"
WScript.Echo 1.5e3, .5, 1E-05, 1E+15 ' expect: 1500 0.5 1E-05 1E+15
x = 1 + _
    2
WScript.Echo x ' expect: 3
Rem a comment
WScript.Echo 10 \ 3 * 2 ' expect: 1
WScript.Echo 2 * 3 Mod 4 ' expect: 2
WScript.Echo True Eqv False, False Imp True, 5 Eqv 3, True Xor True ' expect: False True -7 False
WScript.Echo 1 Or 2 And 0, Not True Or True ' expect: 1 True
WScript.Echo 1 < 2 = True ' expect: True
Dim o1, o2
Set o1 = Nothing
WScript.Echo o1 Is Nothing, IsObject(o1), TypeName(o1) ' expect: True True Nothing
