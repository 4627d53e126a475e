' A script class named RegExp is what New gives; CreateObject still gives the language's.
Class RegExp
    Public Pattern
    Function Test(s)
        Test = "mine"
    End Function
End Class
Dim a, b
Set a = New RegExp
Set b = CreateObject("VBScript.RegExp")
b.Pattern = "x"
WScript.Echo a.Test("x"), b.Test("x"), TypeName(a), TypeName(b) ' expect: mine True RegExp IRegExp2
