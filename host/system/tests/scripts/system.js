// Calls of the system members of `external`, one line of results per function;
// the test compares them. `dir` is the test's temporary folder.

function paths(dir) {
    return [
        external.TrimPath("C:/temp//a///b/"),
        external.TrimPath("\\\\server\\\\share\\"),
        external.TrimPath("/tmp//x/"),
        "[" + external.TrimPath() + "]",
        "[" + external.TrimPath("") + "]"
    ].join("|");
}

function files(dir) {
    var r = [];
    r.push(external.CreateDirectory(dir + "\\a\\b\\c"));
    r.push(external.CreateDirectory(dir + "/a/b/c"));
    r.push(external.WriteTextFile(dir + "/a/b/c/x.txt", "one"));
    r.push(external.WriteTextFile(dir + "/a/b/c/x.txt", " two", true));
    r.push(external.CopyFile(dir + "/a/b/c/x.txt", dir + "\\a"));
    r.push(external.CopyFile(dir + "/a/b", dir + "/a/copy"));
    r.push(external.GetFileAttributes(dir + "/a/x.txt"));
    r.push(external.GetFileAttributes(dir + "/a"));
    r.push(external.GetFileAttributes(dir + "/none"));
    r.push(external.DeleteFile(dir + "/a/b/c/x.txt"));
    r.push(external.DeleteDirectory(dir + "/a"));
    r.push(external.GetFileAttributes(dir + "/a"));
    return r.join("|");
}

function missingArguments(dir) {
    return [
        external.CreateDirectory(), external.DeleteDirectory(), external.DeleteFile(),
        external.CopyFile(dir), external.GetFileAttributes(), external.WriteTextFile(),
        external.ShellExecute(), external.DllRegisterServer(), external.Download(),
        "[" + external.SHGetSpecialFolderPath() + "]"
    ].join("|");
}

function program(dir) {
    return [
        external.argc, external.argv(0) === external.GetEXEPath(),
        "[" + external.argv(external.argc) + "]", "[" + external.argv(-1) + "]",
        external.argv(external.argc - 1),
        external.GetCommandLine(),
        external.GetTempDirectory(), external.GetCurrentDirectory(),
        external.GetSystemDirectory(), external.GetWindowsDirectory(), external.GetProgramDirectory(),
        external.SHGetSpecialFolderPath(5), "[" + external.SHGetSpecialFolderPath(4) + "]",
        "[" + external.SHGetSpecialFolderPath(999) + "]"
    ].join("|");
}

var calls = [];
function progress(done, total) {
    calls.push(done + "/" + total);
    return true;
}

function download(args) {
    var parts = args.split(" ");
    var result = external.Download(parts[0], parts[1], progress);
    return result + "|" + calls[calls.length - 1];
}

function downloadCancel(args) {
    var parts = args.split(" ");
    var n = 0;
    var result = external.Download(parts[0], parts[1], function (done, total) { n++; return false; });
    return result + "|" + n;
}

function dialogs(dir) {
    // No dialogs without a window: nothing, without an error.
    return "[" + external.SHBrowseForFolder(dir) + "][" + external.GetOpenFileName() + "]["
        + external.GetSaveFileName() + "]";
}

function downloadResult(args) {
    var parts = args.split(" ");
    return external.Download(parts[0], parts[1], progress);
}
