' A class whose default property gives the object itself.
Class Self
    Public Default Property Get Value()
        Set Value = Me
    End Property
End Class
Function Make(text)
    Set Make = New Self
End Function
