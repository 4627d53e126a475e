' Properties with arguments, Exit Property, default Property Get, nested With.
Class Table
    Private m_cells
    Private Sub Class_Initialize()
        ReDim m_cells(2, 2)
    End Sub
    Public Default Property Get Cell(r, c)
        Cell = m_cells(r, c)
    End Property
    Public Property Let Cell(r, c, v)
        If r < 0 Then Exit Property
        m_cells(r, c) = v
    End Property
    Public Property Get Size()
        Size = UBound(m_cells) + 1
    End Property
End Class

Dim t
Set t = New Table
t.Cell(1, 2) = "b3"
t(0, 0) = "a1"
t.Cell(-1, 0) = "ignored"
WScript.Echo t.Cell(1, 2), t(0, 0), t.Size ' expect: b3 a1 3

Class Box
    Public Inner, Label
End Class
Dim outerBox
Set outerBox = New Box
Set outerBox.Inner = New Box
With outerBox
    .Label = "outer"
    With .Inner
        .Label = "inner"
    End With
    WScript.Echo .Label, .Inner.Label ' expect: outer inner
End With

' Assigning an object without Set takes its default value, which here needs arguments.
Dim v
On Error Resume Next
v = t
WScript.Echo Err.Number ' expect: 450
Err.Clear
Set v = t
WScript.Echo IsObject(v), v(1, 2) ' expect: True b3
