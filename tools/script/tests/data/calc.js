// Global code runs before any call.
var greeting = "Hello";

function greet(name) { return greeting + ", " + name + "!"; }
function half(text) { return Number(text) / 2; }
function sum(text) { return 0.1 + 0.2; }
function isBlank(text) { return text === ""; }
function charCount(text) { return text.length; }
function silent(text) { }
function nullResult(text) { return null; }
function hasHost(text) { return external.KZA; }
function spin(text) { for (;;) {} }
function fail(text) {
    var missing = null;
    return missing.length;
}
function throwText(text) {
    throw "not a number: " + text;
}
