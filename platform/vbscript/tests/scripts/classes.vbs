' Classes: fields, methods, properties, initialise and terminate, default member.
Class Counter
    Private m_count
    Public Name

    Private Sub Class_Initialize()
        m_count = 0
        Name = "unnamed"
        WScript.Echo "init"
    End Sub

    Private Sub Class_Terminate()
        WScript.Echo "terminate " & Name
    End Sub

    Public Sub Increment(by)
        m_count = m_count + by
    End Sub

    Public Property Get Count()
        Count = m_count
    End Property

    Public Property Let Count(v)
        If v < 0 Then Err.Raise 5
        m_count = v
    End Property

    Public Function Describe()
        Describe = Name & "=" & Count
    End Function

    Private Function Secret()
        Secret = 42
    End Function

    Public Function CallSecret()
        CallSecret = Secret() + Me.Count
    End Function
End Class

Dim c
Set c = New Counter ' expect: init
c.Name = "clicks"
c.Increment 2
c.Increment(3)
WScript.Echo c.Count ' expect: 5
c.Count = 10
WScript.Echo c.Describe() ' expect: clicks=10
WScript.Echo c.CallSecret ' expect: 52
WScript.Echo TypeName(c), IsObject(c) ' expect: Counter True
Set c = Nothing ' expect: terminate clicks
WScript.Echo c Is Nothing ' expect: True

Class Holder
    Public Items
    Private Sub Class_Initialize
        Items = Array(1, 2, 3)
    End Sub
    Public Default Function Item(i)
        Item = Items(i)
    End Function
End Class
Dim h
Set h = New Holder
WScript.Echo h(2), h.Item(0) ' expect: 3 1
h.Items(1) = "two"
WScript.Echo h.Items(1) ' expect: two

' Property Set and objects held in fields.
Class Node
    Public Value
    Private m_next
    Public Property Get NextNode()
        Set NextNode = m_next
    End Property
    Public Property Set NextNode(n)
        Set m_next = n
    End Property
End Class
Dim n1, n2
Set n1 = New Node : n1.Value = "first"
Set n2 = New Node : n2.Value = "second"
Set n1.NextNode = n2
WScript.Echo n1.NextNode.Value ' expect: second
WScript.Echo n1.NextNode Is n2 ' expect: True

' Private members are out of reach from outside.
Dim c2
Set c2 = New Counter ' expect: init
c2.Name = "second"
On Error Resume Next
WScript.Echo c2.Secret()
WScript.Echo Err.Number ' expect: 438
Err.Clear
c2.Count = -1
WScript.Echo Err.Number ' expect: 5
On Error GoTo 0
Set c2 = Nothing ' expect: terminate second

Function MakeTemp()
    Dim t
    Set t = New Counter ' expect: init
    t.Name = "temp"
    MakeTemp = 1
End Function
MakeTemp() ' expect: terminate temp

' Const in a class: the class's code reads it, nobody assigns it.
Class Priced
    Const Rate = 5
    Private Const Label = "item", Discount = -2
    Public Function Total(n)
        Total = Label & ": " & (n * Rate + Discount)
    End Function
    Public Sub Change()
        Rate = 1
    End Sub
End Class
Dim pr : Set pr = New Priced
WScript.Echo pr.Total(2), pr.Rate ' expect: item: 8 5
On Error Resume Next
pr.Change
WScript.Echo Err.Number ' expect: 501
Err.Clear
pr.Rate = 3
WScript.Echo Err.Number, pr.Rate ' expect: 501 5
Err.Clear
