' Global code runs before any call.
Dim prefix
prefix = "Hi "

Function Greet(name)
    Greet = prefix & name
End Function

Function Half(text)
    Half = CDbl(text) / 2
End Function

Function Sum(text)
    Sum = 0.1 + 0.2
End Function

Function IsBlank(text)
    IsBlank = (text = "")
End Function

Function Silent(text)
End Function

Function HasHost(text)
    HasHost = external.KZA
End Function

Function NoObject(text)
    NoObject = external.CreateObject("No.Such.Class") Is Nothing
End Function

Function Divide(text)
    Divide = 1 / CInt(text)
End Function

Function Spin(text)
    Do
    Loop
End Function
