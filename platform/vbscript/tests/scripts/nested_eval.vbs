' Eval and Execute nested inside procedures and methods see the globals, the
' procedure's locals and each other's results.
Dim zz, g, seen
zz = 5 : g = 7
Function F(a)
    F = Eval("Eval(""zz"")") + a
End Function
WScript.Echo F(1) ' expect: 6
Sub S()
    Dim loc : loc = 3
    Execute "seen = Eval(""g"") + Eval(""Eval(""""loc"""")"")"
End Sub
S
WScript.Echo seen ' expect: 10
Function G2()
    Execute "Execute ""G2 = Eval(""""g * zz"""")"""
End Function
WScript.Echo G2() ' expect: 35
Class K
    Private m
    Sub Go()
        m = 2
        Execute "seen = Eval(""g"") * Eval(""m"")"
    End Sub
End Class
Dim k : Set k = New K
k.Go
WScript.Echo seen ' expect: 14
