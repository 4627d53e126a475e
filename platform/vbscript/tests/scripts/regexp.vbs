' RegExp: properties, Test, Execute with Matches/Match/SubMatches, Replace
' with its "$" forms, and the dialect (classes, lazy quantifiers, lookahead,
' backreferences, \b, anchors with and without Multiline).
Dim re, ms, m, s, item
Set re = New RegExp
re.Pattern = "(\w+)@(\w+)\.com"
WScript.Echo re.Test("mail bob@example.com now"), re.Global, re.IgnoreCase ' expect: True False False
re.Global = True
Set ms = re.Execute("a@b.com, c@d.com")
WScript.Echo ms.Count, ms(1).Value, ms.Item(1).FirstIndex, ms(1).Length ' expect: 2 c@d.com 9 7
WScript.Echo ms(0).SubMatches.Count, ms(0).SubMatches(0), ms(0).SubMatches.Item(1) ' expect: 2 a b
s = ""
For Each m In ms
    For Each item In m.SubMatches
        s = s & item & ";"
    Next
Next
WScript.Echo s ' expect: a;b;c;d;
WScript.Echo TypeName(re), TypeName(ms), TypeName(ms(0)), TypeName(ms(0).SubMatches) ' expect: IRegExp2 IMatchCollection2 IMatch2 ISubMatches

' Replace: first match only unless Global; $n, $&, $`, $', $$ and unknown groups.
Set re = CreateObject("VBScript.RegExp")
re.Pattern = "(\d+)-(\d+)"
WScript.Echo re.Replace("1-2 3-4", "$2-$1") ' expect: 2-1 3-4
re.Global = True
WScript.Echo re.Replace("1-2 3-4", "$2-$1") ' expect: 2-1 4-3
WScript.Echo re.Replace("x1-2y", "[$&|$`|$'|$$|$3|$0]") ' expect: x[1-2|x|y|$|$3|$0]y
re.Pattern = "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)"
WScript.Echo re.Replace("abcdefghijk", "$11$10$1") ' expect: kja

' The dialect.
Dim cases, c, parts
cases = Array( _
    Array("a.*?b", "aXbYb", "aXb"), _
    Array("\bcat\b", "concat cat", "cat@7"), _
    Array("q(?=u)", "qaqu", "q@2"), _
    Array("(\w)\1", "abccd", "cc@2"), _
    Array("[^a-c]+", "abcdef", "def@3"), _
    Array("\d{2,3}", "1 12345", "123@2"), _
    Array("^b", "a" & vbLf & "b", ""), _
    Array("a$", "a" & vbLf, ""), _
    Array("\u0041+", "xAAy", "AA@1"), _
    Array("\s\S", "a b", " b@1"))
For Each c In cases
    re.Global = False
    re.Pattern = c(0)
    Set ms = re.Execute(c(1))
    If ms.Count = 0 Then s = "" Else s = ms(0).Value & "@" & ms(0).FirstIndex
    If c(2) = "aXb" Then s = ms(0).Value
    If s <> c(2) Then WScript.Echo "pattern " & c(0) & " gave " & s
Next
WScript.Echo "dialect done" ' expect: dialect done
re.Multiline = True
re.Pattern = "^b$"
WScript.Echo re.Test("a" & vbLf & "b" & vbLf & "c") ' expect: True
re.Pattern = "ABC"
WScript.Echo re.Test("xabc") ' expect: False
re.IgnoreCase = True
WScript.Echo re.Test("xabc") ' expect: True

' Empty matches advance; an optional group that took no part is Empty.
re.Global = True
re.Pattern = "x*"
WScript.Echo re.Execute("ab").Count, re.Replace("ab", "-") ' expect: 3 -a-b-
re.Pattern = "(a)|(b)"
Set m = re.Execute("b")(0)
WScript.Echo IsEmpty(m.SubMatches(0)), m.SubMatches(1) ' expect: True b

' A bad pattern is error 5017; a user class RegExp hides the built-in one for
' New but not for CreateObject.
On Error Resume Next
re.Pattern = "(unclosed"
re.Test "x"
WScript.Echo Err.Number ' expect: 5017
