Function IsVB(text)
    IsVB = True
End Function
