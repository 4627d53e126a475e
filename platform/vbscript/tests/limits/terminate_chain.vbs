' A Class_Terminate that makes objects of its own class would run for ever:
' the chain ends in "Out of stack space", even under On Error Resume Next.
Class Phoenix
    Private Sub Class_Terminate()
        Dim child
        Set child = New Phoenix
        made = made + 1
    End Sub
End Class
Dim made, p
made = 0
On Error Resume Next
Set p = New Phoenix
Set p = Nothing
WScript.Echo "not reached"
' expect error: 28
