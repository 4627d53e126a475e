' Without Option Explicit, an undeclared local can be indexed and written by
' index once it holds an array or an object, as at global level.
Class Box
    Private items(3)
    Public Default Property Get Item(i)
        Item = items(i)
    End Property
    Public Property Let Item(i, v)
        items(i) = v
    End Property
End Class
Function IndexUndeclared(a)
    y = Array(7, 8)
    IndexUndeclared = y(a)
End Function
WScript.Echo IndexUndeclared(1) ' expect: 8
Function WriteUndeclared()
    Set d = New Box
    d(1) = 2
    d(2) = d(1) + 1
    WriteUndeclared = d(2)
End Function
WScript.Echo WriteUndeclared() ' expect: 3
Sub ArrayWrite()
    z = Array(1, 2)
    z(0) = 5
    WScript.Echo z(0) + z(1)
End Sub
ArrayWrite ' expect: 7
