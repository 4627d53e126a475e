' The Err object: Raise numbers, kept fields, bare descriptions.
On Error Resume Next
Dim cases, c
' number raised -> Err.Number
cases = Array(Array(0, 5), Array(70000, 5), Array(&h800A000B, 11), Array(&h8007000E, 7), _
              Array(&h80070005, 70), Array(vbObjectError + 513, vbObjectError + 513), Array(1234, 1234))
For Each c In cases
    Err.Clear
    Err.Raise c(0)
    If Err.Number <> c(1) Then WScript.Echo "Raise " & c(0) & " gave " & Err.Number
Next
WScript.Echo "numbers done" ' expect: numbers done

Err.Clear
Err.Raise 1000, "Src", "Text", "help.chm", 42
WScript.Echo Err.Source, Err.Description, Err.HelpFile, Err.HelpContext ' expect: Src Text help.chm 42
' A later Raise keeps what it leaves out.
Err.Raise 1001
WScript.Echo Err.Number, Err.Source, Err.Description, Err.HelpFile ' expect: 1001 Src Text help.chm
Err.Clear
WScript.Echo Err.Number, Err.Source = "", Err.HelpContext ' expect: 0 True 0
Err.Raise 11
WScript.Echo Err.Description ' expect: Division by zero
Err.Clear
x = undefinedThing.Member
WScript.Echo Err.Number, Err.Description ' expect: 424 Object required

' Err.Raise of a bare number describes the runtime's file and collection
' errors as the engine does elsewhere, so a re-raise keeps the text.
Dim rn
On Error Resume Next
For Each rn In Array(51, 52, 53, 54, 55, 57, 58, 61, 62, 67, 68, 70, 71, 74, 75, 76, 457)
    Err.Clear
    Err.Raise rn
    If Err.Description = "Unknown runtime error" Or Err.Description = "" Then WScript.Echo "no text for", rn
Next
Err.Clear
Err.Raise 53
Err.Raise Err.Number
WScript.Echo Err.Number, Err.Description ' expect: 53 File not found
On Error GoTo 0
