' VBScript functions of the demo application. Functions called by the host's
' script requests take one text argument and return text.

Option Explicit

Function Twice(text)
    If IsNumeric(text) Then
        Twice = CStr(CDbl(text) * 2)
    Else
        Twice = text & text
    End If
End Function

Function Shout(text)
    Shout = UCase(text) & "!"
End Function

Function Initials(text)
    Dim words, i, result
    words = Split(Trim(Replace(text, "%20", " ")), " ")
    result = ""
    For i = 0 To UBound(words)
        If Len(words(i)) > 0 Then result = result & UCase(Left(words(i), 1))
    Next
    Initials = result
End Function

Function Describe(text)
    Describe = "tools.vbs: Twice, Shout, Initials, Describe"
End Function
