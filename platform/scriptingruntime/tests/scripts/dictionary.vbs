' Scripting.Dictionary: adding, reading, implicit add, keys and items in order.
Dim d, k, joined
Set d = CreateObject("Scripting.Dictionary")
WScript.Echo TypeName(d), d.Count ' expect: Dictionary 0
d.Add "b", 2
d.Add "a", 1
d("c") = 3
WScript.Echo d.Count, d("a"), d.Item("b"), d("c") ' expect: 3 1 2 3
For Each k In d
    joined = joined & k & "=" & d(k) & ";"
Next
WScript.Echo joined ' expect: b=2;a=1;c=3;
WScript.Echo Join(d.Keys, ","), Join(d.Items, ","), UBound(d.Keys) ' expect: b,a,c 2,1,3 2

' Reading a missing key adds it with an Empty item.
WScript.Echo d.Exists("z"), IsEmpty(d("z")), d.Exists("z"), d.Count ' expect: False True True 4

' Keys compare by value: texts exactly, numbers whatever their subtype.
d.Add 1, "one"
WScript.Echo d(CLng(1)), d(1.0), d.Exists("1"), d.Exists("A") ' expect: one one False False

' Renaming a key keeps its place and item; removing.
d.Key("a") = "aa"
WScript.Echo Join(d.Keys, ","), d("aa") ' expect: b,aa,c,z,1 1
d.Remove "b"
WScript.Echo Join(d.Keys, ","), d("aa"), d("c") ' expect: aa,c,z,1 1 3
d.RemoveAll
WScript.Echo d.Count, UBound(d.Keys) ' expect: 0 -1

' Objects as items (Set) and as keys (by identity).
Dim inner
Set inner = CreateObject("Scripting.Dictionary")
inner("x") = 42
Set d("obj") = inner
WScript.Echo d("obj")("x"), TypeName(d.Item("obj")) ' expect: 42 Dictionary
d.Add inner, "by object"
WScript.Echo d(inner) ' expect: by object
' A script object is one key however often it crosses to the dictionary.
Class Thing
End Class
Dim thing, other
Set thing = New Thing
Set other = New Thing
d.Add thing, "thing"
WScript.Echo d.Exists(thing), d(thing), d.Exists(other) ' expect: True thing False

' Text compare mode: keys ignore case; the mode changes only while empty.
Dim t
Set t = CreateObject("Scripting.Dictionary")
t.CompareMode = 1
t.Add "Key", 1
WScript.Echo t.Exists("KEY"), t("key"), t.CompareMode ' expect: True 1 1

' Errors: a duplicate key 457, a missing key to remove 32811, a mode change
' with keys stored 5.
On Error Resume Next
t.Add "KEY", 2
WScript.Echo Err.Number ' expect: 457
Err.Clear
t.Remove "nope"
WScript.Echo Err.Number, Err.Description ' expect: 32811 Element not found
Err.Clear
t.CompareMode = 0
WScript.Echo Err.Number ' expect: 5
Err.Clear
t.Key("nope") = "x"
WScript.Echo Err.Number ' expect: 32811
Err.Clear
t.Add "other", 1
t.Key("other") = "key"
WScript.Echo Err.Number ' expect: 457
On Error GoTo 0

' Removing keeps the order of what stays, through many removals and later
' additions; keys removed can come back at the end.
Dim big, i, keys
Set big = CreateObject("Scripting.Dictionary")
For i = 1 To 200
    big.Add "k" & i, i
Next
For i = 1 To 200
    If i Mod 4 <> 0 Then big.Remove "k" & i
Next
big.Add "k1", "again"
keys = big.Keys
WScript.Echo big.Count, keys(0), keys(1), keys(49), keys(50), big("k8"), big.Exists("k7") ' expect: 51 k4 k8 k200 k1 8 False
WScript.Echo big.Items()(50), UBound(big.Items) ' expect: again 50
big.Key("k4") = "first"
WScript.Echo Join(Array(big.Keys()(0), big("first"), big.Exists("k4")), " ") ' expect: first 4 False
For Each i In big
    If i = "k200" Then WScript.Echo "walk sees", i ' expect: walk sees k200
Next

' CompareMode above 2 is a locale id: texts compare ignoring case.
Dim lcid
Set lcid = CreateObject("Scripting.Dictionary")
lcid.CompareMode = 1033
lcid.Add "Abc", 1
WScript.Echo lcid.CompareMode, lcid.Exists("aBC") ' expect: 1033 True

' A chain of 100,000 dictionaries, each holding the next, goes at once.
Dim head, node, nextNode
Set head = CreateObject("Scripting.Dictionary")
Set node = head
For i = 1 To 100000
    Set nextNode = CreateObject("Scripting.Dictionary")
    node.Add "next", nextNode
    Set node = nextNode
Next
Set node = Nothing
Set nextNode = Nothing
Set head = Nothing
WScript.Echo "chain released" ' expect: chain released
