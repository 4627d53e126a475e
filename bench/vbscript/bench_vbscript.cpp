// The VBScript interpreter beside QJSEngine running the same algorithms:
// recursive fib(25), building a 1 MB string in a loop, sorting 10,000
// numbers with quicksort, removing 100,000 keys of a dictionary. Prints milliseconds (best of three) and the ratio.
#include "scriptingruntime.h"
#include "vbscriptengine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJSEngine>

#include <cstdio>
#include <functional>

using namespace lmf;

namespace {

// Each script must end in one number. The VBScript leaves it in the global named by `check`; the
// JavaScript leaves it as the value of its last statement, which is what evaluate() returns. main
// compares the two as doubles.
struct Workload
{
    const char *name;
    const char *vbs;
    const char *js;
    const char *check;   // VBScript global that must equal the JS result
};

// Both texts of a row must compute the same number, or main prints DIFFERENT. The string row
// yields 65536 * 16 = 1048576, the dictionary row 200000 - 100000 = 100000. The sort row yields
// the count of out-of-order neighbours times 100000 plus a(5000); elements stay below 65536, so a
// sorted array gives less than 100000 and a single misplaced pair gives 100000 or more.
const Workload kWorkloads[] = {
    {"fib(25)",
     "Function Fib(n)\n"
     "    If n < 2 Then\n"
     "        Fib = n\n"
     "    Else\n"
     "        Fib = Fib(n - 1) + Fib(n - 2)\n"
     "    End If\n"
     "End Function\n"
     "result = Fib(25)\n",
     "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
     "fib(25);\n",
     "result"},
    {"1 MB string",
     "Dim s, i\n"
     "s = \"\"\n"
     "For i = 1 To 65536\n"
     "    s = s & \"0123456789abcdef\"\n"
     "Next\n"
     "result = Len(s)\n",
     "var s = \"\";\n"
     "for (var i = 1; i <= 65536; i++) s += \"0123456789abcdef\";\n"
     "s.length;\n",
     "result"},
    {"sort 10,000",
     "Dim a(9999), i, seed\n"
     "seed = 12345\n"
     "For i = 0 To 9999\n"
     "    seed = (seed * 1103 + 12345) Mod 65536\n"
     "    a(i) = seed\n"
     "Next\n"
     "Sub QSort(arr, lo, hi)\n"
     "    Dim i, j, p, t\n"
     "    i = lo : j = hi : p = arr((lo + hi) \\ 2)\n"
     "    Do While i <= j\n"
     "        Do While arr(i) < p : i = i + 1 : Loop\n"
     "        Do While arr(j) > p : j = j - 1 : Loop\n"
     "        If i <= j Then\n"
     "            t = arr(i) : arr(i) = arr(j) : arr(j) = t\n"
     "            i = i + 1 : j = j - 1\n"
     "        End If\n"
     "    Loop\n"
     "    If lo < j Then QSort arr, lo, j\n"
     "    If i < hi Then QSort arr, i, hi\n"
     "End Sub\n"
     "QSort a, 0, 9999\n"
     "result = 0\n"
     "For i = 1 To 9999\n"
     "    If a(i - 1) > a(i) Then result = result + 1\n"
     "Next\n"
     "result = result * 100000 + a(5000)\n",
     "var a = new Array(10000), seed = 12345;\n"
     "for (var i = 0; i <= 9999; i++) { seed = (seed * 1103 + 12345) % 65536; a[i] = seed; }\n"
     "function qsort(arr, lo, hi) {\n"
     "  var i = lo, j = hi, p = arr[Math.floor((lo + hi) / 2)], t;\n"
     "  while (i <= j) {\n"
     "    while (arr[i] < p) i++;\n"
     "    while (arr[j] > p) j--;\n"
     "    if (i <= j) { t = arr[i]; arr[i] = arr[j]; arr[j] = t; i++; j--; }\n"
     "  }\n"
     "  if (lo < j) qsort(arr, lo, j);\n"
     "  if (i < hi) qsort(arr, i, hi);\n"
     "}\n"
     "qsort(a, 0, 9999);\n"
     "var unsorted = 0;\n"
     "for (var k = 1; k <= 9999; k++) if (a[k - 1] > a[k]) unsorted++;\n"
     "unsorted * 100000 + a[5000];\n",
     "result"},
    // 200,000 keys, then 100,000 removals: Scripting.Dictionary against an
    // object's properties.
    {"dict remove",
     "Dim d, i, result\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "For i = 1 To 200000\n  d.Add i, i\nNext\n"
     "For i = 1 To 200000 Step 2\n  d.Remove i\nNext\n"
     "result = d.Count\n",
     "var o = {};\n"
     "for (var i = 1; i <= 200000; i++) o[i] = i;\n"
     "for (var i = 1; i <= 200000; i += 2) delete o[i];\n"
     "Object.keys(o).length;\n",
     "result"},
};

// Keeps the smallest of three times, since other load on the machine can only add to a run. `fn`
// has to start from scratch on each call, or the later runs would measure something else.
double bestOf3(const std::function<void()> &fn)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        // Dividing nanoseconds by 1e6 keeps the fraction of a millisecond: 2500000 becomes 2.5.
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Comes before the first run because the dictionary workload asks CreateObject for
    // Scripting.Dictionary.
    scriptingruntime::registerClasses();
    std::printf("%-14s %12s %12s %8s  %s\n", "workload", "VBScript ms", "QJSEngine ms", "ratio", "results");
    for (const Workload &w : kWorkloads) {
        double vbResult = 0;
        const double vbMs = bestOf3([&] {
            // A new engine per run keeps out the globals of the last one. Making it, parsing the
            // text and destroying it all fall inside the measured time, as they do for QJSEngine
            // below.
            vbscript::VBScriptEngine engine;
            auto r = engine.run(QString::fromLatin1(w.vbs));
            if (!r.ok()) {
                std::fprintf(stderr, "VBScript failed: %s\n", qPrintable(r.error().description));
                return;
            }
            // -1 marks a value that is no number; no workload yields a negative one, so the row
            // then reads DIFFERENT.
            vbResult = engine.globalObject()->get(QString::fromLatin1(w.check)).value().toDouble().valueOr(-1);
        });
        double jsResult = 0;
        const double jsMs = bestOf3([&] {
            QJSEngine js;
            const QJSValue v = js.evaluate(QString::fromLatin1(w.js));
            // A script that throws makes evaluate() return the error object, which converts to
            // NaN. NaN equals nothing, so that row reads DIFFERENT too.
            jsResult = v.toNumber();
        });
        // The ratio is VBScript over QJSEngine: 30 ms against 10 ms prints 3.00, so above 1
        // VBScript is the slower.
        std::printf("%-14s %12.1f %12.1f %8.2f  %s (%.0f / %.0f)\n", w.name, vbMs, jsMs, vbMs / jsMs,
                    vbResult == jsResult ? "same" : "DIFFERENT", vbResult, jsResult);
    }
    return 0;
}
