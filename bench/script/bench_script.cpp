// Costs of the script layer that the host pays per request and per call.
#include "dispatch.h"
#include "scriptengine.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace lmf::automation;
using namespace lmf::script;

namespace {

// The members do almost nothing, so what is measured is the way to them: name lookup, argument
// passing and return.
class Trivial : public TableDispatch
{
public:
    Trivial() : TableDispatch(info()) {}
    static const InterfaceInfo &info()
    {
        // Built on the first call and then shared by all instances, so creating a Trivial in a
        // timed section does not pay for the table again. The id 2 must stay with Add, because
        // main invokes it by number.
        static const InterfaceInfo table(QStringLiteral("ITrivial"), {}, {
            method(1, QStringLiteral("Nop"), {}, VarType::Empty, bind<&Trivial::nop>()),
            method(2, QStringLiteral("Add"), {param(QStringLiteral("a"), VarType::Int32), param(QStringLiteral("b"), VarType::Int32)},
                   VarType::Int32, bind<&Trivial::add>()),
            propGet(3, QStringLiteral("KZA"), {}, VarType::Bool, bind<&Trivial::kza>()),
        });
        return table;
    }
    void nop() {}
    int32_t add(int32_t a, int32_t b) { return a + b; }
    bool kza() const { return true; }
};

// A 50 KB script of the kind packaged pages carry: many small functions.
QString makeScript(qsizetype size)
{
    // handle calls f0, so size must exceed this first line for the loop to add at least that
    // function. For "1,2" the result is "ok:1,2:11": f0 builds "value 0012", 10 characters, and
    // returns 1 + 0 + 10.
    QString text = QStringLiteral("function handle(arg) { return 'ok:' + arg + ':' + f0(1); }\n");
    // Adds whole functions until the size is reached, so the text may run over by part of a
    // function but is not cut inside one.
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral("function f%1(x) {\n    var s = 'value %1';\n    for (var i = 0; i < 3; i++) { s += i; }\n"
                               "    return x + %1 + s.length;\n}\n")
                    .arg(i);
    return text;
}

// Divides the total by the count and turns nanoseconds into microseconds: 50,000,000 ns for
// 100,000 calls prints 0.500 us and 50.0 ms.
void report(const char *what, qint64 nanoseconds, int count)
{
    std::printf("%-58s %10.3f us per op  (%d ops, %.1f ms)\n", what, double(nanoseconds) / count / 1000.0, count,
                double(nanoseconds) / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QElapsedTimer timer;

    // Member lookup by name, ignoring case.
    {
        Trivial t;
        // Three names exist in another case or as written in lower case, and one does not exist,
        // so the mix covers hits and a miss.
        const QString names[] = {QStringLiteral("nop"), QStringLiteral("ADD"), QStringLiteral("Kza"), QStringLiteral("none")};
        constexpr int n = 1000000;
        int found = 0;
        timer.start();
        for (int i = 0; i < n; ++i)
            found += t.idOfName(names[i & 3]).has_value();
        report("lookup of a member by name (native table)", timer.nsecsElapsed(), n);
        // With n a multiple of 4, exactly three lookups in four must succeed, 750,000 of the
        // million. Using the count also keeps the loop from being optimised away.
        if (found != n / 4 * 3)
            return 1;
    }
    // Native dispatch from C++ by id.
    {
        Trivial t;
        const Variant args[] = {Variant(1), Variant(2)};
        constexpr int n = 1000000;
        timer.start();
        for (int i = 0; i < n; ++i)
            (void)t.invoke(2, Method, args);
        report("invoke by id from C++ (Add, 2 arguments)", timer.nsecsElapsed(), n);
    }

    // One native member call from JScript.
    {
        auto engine = createEngine(QStringLiteral("JScript"));
        engine->addNamedItem(QStringLiteral("external"), std::make_shared<Trivial>());
        constexpr int n = 100000;
        struct Case
        {
            const char *what;
            const char *body;
        };
        const Case cases[] = {
            {"JScript -> native method, no arguments (external.Nop())", "external.Nop();"},
            {"JScript -> native method, 2 arguments (external.Add(i,1))", "s += external.Add(i, 1);"},
            {"JScript -> native property (external.KZA)", "if (external.KZA) s++;"},
            {"JScript -> script function (baseline)", "s += plain(i, 1);"},
        };
        // All cases share one engine; each run call defines plain and loop again, replacing those
        // of the case before.
        for (const Case &c : cases) {
            // The loop runs inside the script, so one call from C++ covers all n rounds and its
            // own cost hardly counts. The figures include the loop itself; the plain case shows
            // how much that is.
            const QString code = QStringLiteral("function plain(a, b) { return a + b; }\n"
                                                "function loop(n) { var s = 0; for (var i = 0; i < n; i++) { %1 } return s; }")
                                     .arg(QString::fromLatin1(c.body));
            if (!engine->run(code).ok())
                return 1;
            (void)engine->call(QStringLiteral("loop"), {Variant(100)}); // warm up
            // Started after the short warm-up call, so first-call costs stay out of the figure.
            timer.start();
            auto r = engine->call(QStringLiteral("loop"), {Variant(n)});
            report(c.what, timer.nsecsElapsed(), n);
            if (!r.ok())
                return 1;
        }
    }

    // The server's per-request work: a new engine, a 50 KB script parsed and
    // run, one function called, the engine closed.
    {
        const QString script = makeScript(50 * 1024);
        std::printf("script size: %lld characters\n", static_cast<long long>(script.size()));
        constexpr int n = 50;
        // Sums over all rounds, one for each stage. The timer is restarted between stages, so the
        // checks on the call's result fall outside the figures.
        qint64 create = 0, parse = 0, call = 0, close = 0;
        for (int i = 0; i < n; ++i) {
            timer.start();
            auto engine = createEngine(QStringLiteral("JScript"));
            engine->addNamedItem(QStringLiteral("external"), std::make_shared<Trivial>());
            create += timer.nsecsElapsed();
            timer.start();
            if (!engine->run(script, QStringLiteral("bench.js")).ok())
                return 1;
            parse += timer.nsecsElapsed();
            timer.start();
            auto r = engine->call(QStringLiteral("handle"), {Variant("1,2")});
            call += timer.nsecsElapsed();
            if (!r.ok())
                return 1;
            timer.start();
            // Destroys the engine here, inside the timed span, instead of at the end of the round
            // where its cost would go unseen.
            engine.reset();
            close += timer.nsecsElapsed();
        }
        report("create a JScript engine (with `external`)", create, n);
        report("parse and run 50 KB of global code", parse, n);
        report("call one global function", call, n);
        report("close the engine", close, n);
        // The sum of the four stages divided by the 50 rounds, which gives the mean cost of one
        // request.
        report("whole request (create + parse + call + close)", create + parse + call + close, n);
    }
    return 0;
}
