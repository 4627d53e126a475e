' An untrapped error stops the script and reports its number and line.
Sub Inner()
    Dim a
    a = 1 / 0
End Sub
WScript.Echo "before" ' expect: before
Inner
WScript.Echo "never"
' expect error: 11 line 4
