' Constants, Eval and Execute, Option Explicit style declarations, builtins.
Const Greeting = "hi", Answer = 42
Const Negative = -5
WScript.Echo Greeting, Answer, Negative ' expect: hi 42 -5
WScript.Echo Eval("Answer + 1"), Eval("1 = 1") ' expect: 43 True
Execute "Dim made : made = Answer * 2"
WScript.Echo made ' expect: 84
ExecuteGlobal "Function Tripled(v) : Tripled = v * 3 : End Function"
WScript.Echo Tripled(3) ' expect: 9

Function UsesEval(local)
    UsesEval = Eval("local * 10")
End Function
WScript.Echo UsesEval(4) ' expect: 40

Sub UsesExecute()
    Dim inner
    Execute "inner = ""set inside"""
    WScript.Echo inner
End Sub
UsesExecute ' expect: set inside

WScript.Echo Abs(-3), Sgn(-2), Sgn(0), Sqr(16), Int(Rnd() * 0) ' expect: 3 -1 0 4 0
Randomize 1
Dim r1 : r1 = Rnd()
WScript.Echo r1 >= 0 And r1 < 1 ' expect: True
WScript.Echo Rnd(-1) = Rnd(-1) ' expect: True
WScript.Echo ScriptEngine, MsgBox("Continue?", vbYesNo, "Question") = vbYes, IsEmpty(InputBox("x")), InputBox("Name", "Ask", "ann")
' expect: [msgbox Question: Continue?]
' expect: VBScript True True ANN
WScript.Echo RGB(255, 0, 0), vbRed ' expect: 255 255

Public pub
Private priv
pub = 1 : priv = 2
WScript.Echo pub + priv ' expect: 3

' Illegal assignment to a constant.
On Error Resume Next
Answer = 1
WScript.Echo Err.Number, Answer ' expect: 501 42
