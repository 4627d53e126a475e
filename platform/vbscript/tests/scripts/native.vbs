' A script calls into native dispatch objects, and natives call back into script.
WScript.Echo Native.Add(2, 3), TypeName(Native) ' expect: 5 NativeThing
Native.Name = "changed"
WScript.Echo Native.Name, native.NAME ' expect: changed changed
Dim item, joined
For Each item In Native.List
    joined = joined & item
Next
WScript.Echo joined ' expect: xyz

Function Square(v)
    Square = v * v
End Function
WScript.Echo Native.CallGlobal("Square", 7) ' expect: 49

Class Greeter
    Public Prefix
    Public Function Greet(who)
        Greet = Prefix & who
    End Function
End Class
Dim g
Set g = New Greeter
g.Prefix = "Hello, "
WScript.Echo Native.CallMethod(g, "Greet", "world") ' expect: Hello, world

' A script object passed out and back in is the same object.
Dim same
Set same = Native.CallGlobal("Identity", g)
WScript.Echo same Is g, same.Prefix ' expect: True Hello, 
Function Identity(o)
    Set Identity = o
End Function

' Errors of native members reach Err with their number and text.
On Error Resume Next
Native.Fail 1234, "native trouble"
WScript.Echo Err.Number, Err.Description, Err.Source ' expect: 1234 native trouble NativeThing
Err.Clear
Native.NoSuchMember
WScript.Echo Err.Number ' expect: 438
Err.Clear
Native.Fail &H800A000D, "Type mismatch"
WScript.Echo Err.Number ' expect: 13
Err.Clear
Native.CallGlobal "Broken", 1
WScript.Echo Err.Number ' expect: 11
Function Broken(x)
    Broken = x / 0
End Function

' GetRef hands a procedure to a native, which calls it later.
Function Cube(v)
    Cube = v * v * v
End Function
On Error GoTo 0
WScript.Echo Native.CallMethod(Native, "Invoke", GetRef("Cube"), 3) ' expect: 27
