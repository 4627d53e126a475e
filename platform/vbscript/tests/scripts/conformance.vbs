' Behaviour old scripts and the language's conformance checks rely on, one
' case a line.
On Error Resume Next

' A variable alone as a statement: an object's default member is called,
' anything else cannot be.
Dim q, e
q = 5
Err.Clear: q: WScript.Echo Err.Number ' expect: 13
Err.Clear: e: WScript.Echo Err.Number ' expect: 13
Class Counter
    Public n
    Public Default Function Bump()
        n = n + 1
    End Function
End Class
Dim c
Set c = New Counter
c.n = 0
Err.Clear: c: WScript.Echo Err.Number, c.n ' expect: 0 1
Dim nothingThere
Set nothingThere = Nothing
Err.Clear: nothingThere: WScript.Echo Err.Number ' expect: 424

' New names a class; anything else is "Class not defined".
Err.Clear: Set z = New NoSuchClass: WScript.Echo Err.Number, Err.Description ' expect: 506 Class not defined
Err.Clear: Set z = New q: WScript.Echo Err.Number ' expect: 506
Err.Clear: Set z = New Counter: WScript.Echo Err.Number, TypeName(z) ' expect: 0 Counter
