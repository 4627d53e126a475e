// Hostile results, errors and loops for the runner.
var alias = eval;
var made = Function("text", "return 'made ' + text;");
var run = eval.bind(null);
var parse = JSON.parse;
var joiner = Array.prototype.join;
var symbolMaker = Object(Object.getOwnPropertySymbols ? Object.getOwnPropertySymbols(Array.prototype)[0] : 0).constructor;
var expressed = function (text) { return 'expressed ' + text; };

function selfArray(text) { var a = [1]; a.push(a); return a; }
function selfError(text) { var e = new Error("x"); e.message = e; throw e; }
function selfThrow(text) { var a = [2]; a.push(a); throw a; }
function loopingText(text) { return { toString: function () { for (;;) {} } }; }
function throwingText(text) { return { toString: function () { throw "no text"; } }; }
function catchEverything(text) {
    // Every interrupt is caught and the loop starts again.
    for (;;) {
        try { for (;;) {} } catch (e) { }
    }
}
function recursiveCatch(text) {
    try { for (;;) {} } catch (e) { return recursiveCatch(text); }
}
function newerGlobals(text) {
    return [typeof WeakMap, typeof Proxy, typeof Reflect, typeof Symbol, typeof ArrayBuffer,
            typeof "".padStart, typeof "".padEnd].join(" ");
}
function hugeJoin(text) { var a = []; a.length = 4294967295; return a; }
function deepPattern(text) { return new RegExp("(".repeat(100000) + ")".repeat(100000)).test(""); }
function patterns(text) {
    /(a)(b)/.test("ab");
    return [RegExp.$1, new RegExp("(x)+", "g").test("xx"), RegExp("y") instanceof RegExp, /z/ instanceof RegExp].join(" ");
}
