// script_call_bench: the cost of a /script/ request's script call, without
// sockets. Packs a 50 KB VBScript and a 50 KB JScript into an archive in
// memory. First splits one call with a fresh engine and nothing kept into
// its steps (engine made, text parsed and run, function called, engine
// closed). Then calls a function of each through the server's script calls
// (a fresh engine per call, parsed text kept, engines made ready by an idle
// worker between calls, as the server does): prints the median and 90th
// percentile of one call, and the sustained rate of calls on 1 and 2 threads
// where each thread prepares its next engine itself.
#include "archivewriter.h"
#include "contentarchive.h"
#include "enginescriptcall.h"
#include "memoryresources.h"
#include "scriptengine.h"
#include "vbscriptengine.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace lmf;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kScriptBytes = 50 * 1024;
constexpr int kCalls = 300;

// Helper procedures a page script of this size carries, then the entry point.
std::string vbscriptText()
{
    std::string text = "Option Explicit\r\nDim counter\r\n";
    for (int i = 0; text.size() < kScriptBytes; ++i) {
        const std::string n = std::to_string(i);
        text += "Function Helper" + n + "(a, b)\r\n"
                "    Dim t, k\r\n"
                "    t = \"\"\r\n"
                "    For k = 1 To 3\r\n"
                "        If a > k Then t = t & Mid(b, k, 1) Else t = t & UCase(b)\r\n"
                "    Next\r\n"
                "    Helper" + n + " = t & \"-" + n + "\"\r\n"
                "End Function\r\n";
    }
    text += "Function Sum(arg)\r\n"
            "    Dim parts, i, total\r\n"
            "    parts = Split(arg, \",\")\r\n"
            "    For i = 0 To UBound(parts)\r\n"
            "        total = total + CLng(parts(i))\r\n"
            "    Next\r\n"
            "    Sum = CStr(total)\r\n"
            "End Function\r\n";
    return text;
}

std::string jscriptText()
{
    std::string text = "var counter = 0;\n";
    for (int i = 0; text.size() < kScriptBytes; ++i) {
        const std::string n = std::to_string(i);
        text += "function helper" + n + "(a, b) {\n"
                "    var t = '';\n"
                "    for (var k = 1; k <= 3; k++) {\n"
                "        if (a > k) t += b.charAt(k - 1); else t += b.toUpperCase();\n"
                "    }\n"
                "    return t + '-" + n + "';\n"
                "}\n";
    }
    text += "function sum(arg) {\n"
            "    var parts = arg.split(','), total = 0;\n"
            "    for (var i = 0; i < parts.length; i++) total += parseInt(parts[i], 10);\n"
            "    return String(total);\n"
            "}\n";
    return text;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Where the time of one call goes when nothing is kept from the last.
void breakdown(const std::string &text, const QString &name, const char *function)
{
    const QString language = script::languageForScriptName(name);
    const QString code = QString::fromStdString(text);
    std::vector<double> create, run, call, close, parse;
    for (int i = 0; i < kCalls / 3; ++i) {
        auto t0 = Clock::now();
        auto engine = script::createEngine(language);
        auto t1 = Clock::now();
        const bool ran = bool(engine->run(code, name));
        auto t2 = Clock::now();
        const auto result = engine->call(QString::fromLatin1(function), {automation::Variant(QStringLiteral("1,2,3"))});
        auto t3 = Clock::now();
        engine.reset();
        auto t4 = Clock::now();
        if (!ran || !result) {
            std::fprintf(stderr, "%s: failed\n", qPrintable(name));
            std::exit(1);
        }
        auto other = script::createEngine(language);
        auto t5 = Clock::now();
        const bool compiled = other->compile(code) != nullptr;
        parse.push_back(compiled ? ms(Clock::now() - t5) : 0.0);
        create.push_back(ms(t1 - t0));
        run.push_back(ms(t2 - t1));
        call.push_back(ms(t3 - t2));
        close.push_back(ms(t4 - t3));
    }
    std::printf("%-12s fresh engine, medians: made %.2f ms, text run %.2f ms (of it parsed %.2f ms), "
                "function %.2f ms, closed %.2f ms\n",
                qPrintable(name), median(create), median(run), median(parse), median(call), median(close));
}

void measure(const server::EngineScripts &scripts, const char *entry, const char *function)
{
    // One call first, so that one-time set-up is not counted.
    scripts.prepare();
    const auto first = scripts.call(entry, function, "1,2,3");
    if (!first || *first != "6") {
        std::fprintf(stderr, "%s: wrong answer\n", entry);
        std::exit(1);
    }
    std::vector<double> times;
    for (int i = 0; i < kCalls; ++i) {
        scripts.prepare();   // the worker was idle before the request
        const auto start = Clock::now();
        (void)scripts.call(entry, function, "1,2,3");
        times.push_back(ms(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    std::printf("%-12s one call: median %.2f ms, 90%% %.2f ms\n", entry, times[times.size() / 2],
                times[times.size() * 9 / 10]);
    for (int threads : {1, 2}) {
        std::atomic<int> done{0};
        const auto start = Clock::now();
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&] {
                while (done.fetch_add(1) < kCalls) {
                    (void)scripts.call(entry, function, "1,2,3");
                    scripts.prepare();
                }
                scripts.releaseThread();
            });
        }
        for (std::thread &t : pool)
            t.join();
        std::printf("%-12s %d thread%s: %.0f calls/s\n", entry, threads, threads == 1 ? "" : "s",
                    kCalls / (ms(Clock::now() - start) / 1000.0));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vbscript::registerVBScriptEngine();
    archive::ArchiveWriter writer(0);
    std::vector<std::uint8_t> data;
    for (const auto &[name, text] : {std::pair{std::string("page.vbs"), vbscriptText()},
                                     std::pair{std::string("page.js"), jscriptText()}}) {
        auto encoded = writer.addFile({name}, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
        if (!encoded) {
            std::fprintf(stderr, "cannot pack %s: %s\n", name.c_str(), encoded.error().c_str());
            return 1;
        }
        data.insert(data.end(), encoded->begin(), encoded->end());
    }
    archive::MemoryResources resources;
    resources.set("BIN", archive::ContentArchive::kDataResource, std::move(data));
    resources.set("BIN", archive::ContentArchive::kDirectoryResource, *writer.directoryResource());
    archive::ContentArchive contentArchive;
    if (!contentArchive.open(resources)) {
        std::fprintf(stderr, "cannot open the archive: %s\n", contentArchive.errorString().c_str());
        return 1;
    }
    std::printf("scripts of %zu KB, %d calls each\n", kScriptBytes / 1024, kCalls);
    breakdown(vbscriptText(), QStringLiteral("page.vbs"), "Sum");
    breakdown(jscriptText(), QStringLiteral("page.js"), "sum");
    const server::EngineScripts scripts(contentArchive, nullptr);
    measure(scripts, "page.vbs", "Sum");
    measure(scripts, "page.js", "sum");
    scripts.releaseThread();
    return 0;
}
