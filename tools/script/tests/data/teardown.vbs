' The result is ready at once; releasing the object at the end never ends.
Class Looper
    Private Sub Class_Terminate()
        Do
        Loop
    End Sub
End Class
Dim keep
Set keep = New Looper
Function Result(text)
    Result = "done"
End Function
