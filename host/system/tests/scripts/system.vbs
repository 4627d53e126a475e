' The same members called from VBScript.

Function Files(dir)
    Dim r
    r = external.CreateDirectory(dir & "\v\w")
    r = r & "|" & external.WriteTextFile(dir & "\v\w\t.txt", "abc")
    r = r & "|" & external.WriteTextFile(dir & "\v\w\t.txt", "def", True)
    r = r & "|" & external.CopyFile(dir & "\v\w\t.txt", dir & "\v\copy.txt")
    r = r & "|" & external.GetFileAttributes(dir & "\v\copy.txt")
    r = r & "|" & external.DeleteDirectory(dir & "\v")
    r = r & "|" & external.TrimPath("C:/temp//a///b/")
    Files = r
End Function

Function Program(dir)
    Program = external.argc & "|" & (external.argv(0) = external.GetEXEPath()) & "|[" & external.argv(external.argc) & "]"
End Function

Dim lastCall
lastCall = ""
Function Progress(done, total)
    lastCall = done & "/" & total
    Progress = True
End Function

Function Download(args)
    Dim parts
    parts = Split(args, " ")
    Download = external.Download(parts(0), parts(1), GetRef("Progress")) & "|" & lastCall
End Function

Function Cancel(done, total)
    Cancel = False
End Function

Function DownloadCancel(args)
    Dim parts
    parts = Split(args, " ")
    DownloadCancel = external.Download(parts(0), parts(1), GetRef("Cancel"))
End Function
