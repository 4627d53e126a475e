' Starts a program that outlives any time limit and writes its process id
' (and a line of output) first.
Function Run(pidFile)
    Dim u
    Set u = CreateObject("LMF.lmfSystemUtilities")
    u.vbExecCmdInvisibleWait "sh -c ""echo $$ > '" & pidFile & "'; echo child-output; exec sleep 60"""
    Run = "finished"
End Function
