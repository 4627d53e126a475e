' Freeing long chains of objects and deeply nested arrays must not exhaust
' the native stack; terminate handlers still run for every object.
Class Link
    Public NextLink
    Private Sub Class_Terminate()
        freed = freed + 1
    End Sub
End Class
Dim head, node, i, freed, nested
freed = 0
Set head = Nothing
For i = 1 To 200000
    Set node = New Link
    Set node.NextLink = head
    Set head = node
Next
Set node = Nothing
Set head = Nothing
WScript.Echo freed ' expect: 200000

nested = Array()
For i = 1 To 200000
    nested = Array(nested)
Next
nested = Empty
WScript.Echo "arrays freed" ' expect: arrays freed
