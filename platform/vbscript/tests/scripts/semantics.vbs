' Operator and conversion corners as the language answers them.
WScript.Echo -3^2, -2^2 * 2, 2^-1 ' expect: 9 8 0.5
WScript.Echo TypeName(vbRed), TypeName(vbBlack), TypeName(vbWhite) ' expect: Long Long Long
WScript.Echo TypeName(Empty And Empty), TypeName(Not Empty), Not Empty ' expect: Long Long -1
WScript.Echo TypeName(1 And 2), TypeName(True And True) ' expect: Integer Boolean
WScript.Echo TypeName(Round(True)), Round(True) ' expect: Boolean True
WScript.Echo CBool("#TRUE#"), CBool("#false#"), CByte(True) ' expect: True False 255
WScript.Echo vbMsgBoxSetForeground, vbMsgBoxRight ' expect: 65536 524288
