' Erase of a name never declared, under Option Explicit.
Option Explicit
Dim kept(1)
Erase kept
Erase notDeclared
' expect error: 500 line 5
