// Host side of the JScript engine, evaluated once per engine. It receives the
// native bridge and returns the helpers the native side uses. Dispatch
// objects become proxies whose members are found ignoring case (through
// the native member table) and whose default member runs when the object is
// called like a function.
(function (host) {
    'use strict';
    const METHOD = 1, PROPERTYGET = 2;
    // Taken before the newer globals leave the global object (see below).
    const ProxyType = Proxy, MapType = Map, toPrimitive = Symbol.toPrimitive;
    const handles = new WeakMap(); // proxy -> native handle
    const PROBED = new Set(['toJSON', 'then', 'constructor', 'toString', 'valueOf', 'toLocaleString', 'length',
                            'prototype', 'inspect', 'nodeType', '__proto__']);

    // An error raised by a native member: its line is that of the script
    // code that called the member, not of this file.
    function makeError(number, description) {
        const e = new Error(description);
        e.number = number;
        e.description = description;
        const frames = String(e.stack || '').split('\n');
        for (let i = 0; i < frames.length; i++) {
            if (frames[i].indexOf('jscripthost.js') >= 0)
                continue;
            const m = /:(\d+)$/.exec(frames[i]);
            if (m) {
                e.lineNumber = Number(m[1]);
                break;
            }
        }
        return e;
    }

    // Calls a native member. Property writes into the handle are far
    // cheaper than method calls on it, so arguments go into registers a0..a5
    // and the write of `call` (dispatch id, argument count and call kind in
    // one number) runs the member. Member functions take fixed parameters
    // because touching `arguments` costs more than the call itself; trailing
    // undefined arguments therefore count as omitted (their defaults apply).
    const ID_BIAS = 2147483648;
    function invoke(h, id, flags, a0, a1, a2, a3, a4, a5, a6, a7) {
        const n = a7 !== undefined ? 8 : a6 !== undefined ? 7 : a5 !== undefined ? 6 : a4 !== undefined ? 5
                : a3 !== undefined ? 4 : a2 !== undefined ? 3 : a1 !== undefined ? 2 : a0 !== undefined ? 1 : 0;
        switch (n) {
        case 8:
        case 7:
            return h.invokeArray(id, flags, [a0, a1, a2, a3, a4, a5, a6, a7].slice(0, n));
        case 6: h.a5 = a5; // fall through
        case 5: h.a4 = a4; // fall through
        case 4: h.a3 = a3; // fall through
        case 3: h.a2 = a2; // fall through
        case 2: h.a1 = a1; // fall through
        case 1: h.a0 = a0; // fall through
        default: break;
        }
        h.call = (id + ID_BIAS) * 256 + n * 16 + flags;
        return h.result;
    }

    function invokeList(h, id, flags, args) {
        if (args.length > 6)
            return h.invokeArray(id, flags, Array.prototype.slice.call(args));
        return invoke(h, id, flags, args[0], args[1], args[2], args[3], args[4], args[5]);
    }

    // `X.Item(k) = v` in a script's text reaches here as
    // `X["#lmf-put"]("Item")(k).value = v` (see jscriptsource.h): a
    // reference to the parameterised property, read and written with the
    // arguments given.
    // What is not an automation object has no parameterised properties:
    // assigning to a call of its member is the old engine's "Illegal
    // assignment"; reading through the reference calls the member.
    const PUT_KEY = '#lmf-put', slice = Array.prototype.slice;
    function referenceTo(member) {
        const self = this, name = String(member), h = handles.get(self);
        return function () {
            const args = slice.call(arguments);
            if (h)
                return reference(h, name, args);
            return {
                get value() { return self[name].apply(self, args); },
                set value(v) { throw makeError(-2146823280, 'Illegal assignment'); }
            };
        };
    }
    function reference(h, member, args) {
        return {
            get value() {
                const d = h.describe(member);
                if (d === null)
                    throw makeError(-2146827850, 'Object doesn\'t support this property or method');
                return h.invokeArray(d[0], METHOD | PROPERTYGET, args);
            },
            set value(v) {
                h.putWith(member, args, v);
            }
        };
    }

    function wrap(h, callable) {
        // Per object cache: name -> dispatch id (a property read at once) or
        // a function that calls the method.
        const members = new MapType();
        const proxy = new ProxyType(callable ? function () {} : {}, {
            get(target, name) {
                if (name === PUT_KEY)
                    return referenceTo;
                if (typeof name !== 'string') {
                    if (name === toPrimitive)
                        return function () { return h.primitive(); };
                    return undefined;
                }
                let m = members.get(name);
                if (m === undefined) {
                    const d = h.describe(name);
                    if (d === null) {
                        // As the old engine: a member the object does not
                        // have is error 438, read or called; names the
                        // language itself probes for stay undefined.
                        if (PROBED.has(name))
                            return undefined;
                        throw makeError(-2146827850, 'Object doesn\'t support this property or method');
                    }
                    const id = d[0];
                    m = d[1] ? id : function (a0, a1, a2, a3, a4, a5, a6, a7) {
                        return invoke(h, id, METHOD | PROPERTYGET, a0, a1, a2, a3, a4, a5, a6, a7);
                    };
                    members.set(name, m);
                }
                return typeof m === 'number' ? invoke(h, m, PROPERTYGET) : m;
            },
            set(target, name, value) {
                if (typeof name !== 'string')
                    return false;
                h.put(name, value);
                return true;
            },
            has(target, name) {
                return typeof name === 'string' && h.describe(name) !== null;
            },
            deleteProperty() {
                return false;
            },
            apply(target, self, args) {
                return invokeList(h, 0, METHOD | PROPERTYGET, args);
            }
        });
        handles.set(proxy, h);
        return proxy;
    }

    function unwrap(value) {
        return handles.get(value);
    }

    // This engine predates globalThis.
    const g = Function('return this')();

    g.ActiveXObject = function ActiveXObject(name) {
        return host.create(String(name));
    };

    g.GetObject = function GetObject() {
        throw makeError(-2146827859, 'Automation server can\'t create object');
    };

    g.ScriptEngine = function () { return 'JScript'; };
    g.ScriptEngineMajorVersion = function () { return 5; };
    g.ScriptEngineMinorVersion = function () { return 8; };
    g.ScriptEngineBuildVersion = function () { return 0; };

    // Arrays that natives return arrive as script arrays already; VBArray
    // keeps scripts written for safe arrays working.
    function VBArray(value) {
        if (!Array.isArray(value))
            throw makeError(-2146823275, 'VBArray expected');
        this._items = value;
    }
    VBArray.prototype.toArray = function () { return this._items.slice(); };
    VBArray.prototype.dimensions = function () { return 1; };
    VBArray.prototype.lbound = function () { return 0; };
    VBArray.prototype.ubound = function () { return this._items.length - 1; };
    VBArray.prototype.getItem = function (i) {
        if (i < 0 || i >= this._items.length)
            throw makeError(-2146828279, 'Subscript out of range');
        return this._items[i];
    };
    g.VBArray = VBArray;

    function Enumerator(collection) {
        let items = [];
        if (collection !== undefined && collection !== null) {
            const h = handles.get(collection);
            if (h)
                items = h.enumerate();
            else if (Array.isArray(collection))
                items = collection.slice();
            else
                throw makeError(-2146823277, 'Object is not a collection');
        }
        this._items = items;
        this._index = 0;
    }
    Enumerator.prototype.atEnd = function () { return this._index >= this._items.length; };
    Enumerator.prototype.moveNext = function () { this._index++; };
    Enumerator.prototype.moveFirst = function () { this._index = 0; };
    Enumerator.prototype.item = function () { return this._items[this._index]; };
    g.Enumerator = Enumerator;

    // Calls a script function for native code. A thrown value that is not an
    // Error object would otherwise come back looking like a result.
    function callForNative(fn, self, args) {
        try {
            return { value: fn.apply(self, args) };
        } catch (e) {
            return { thrown: e };
        }
    }

    // A value's text for native code: arrays element by element and errors
    // by name and message, each object once (a value that holds itself gives
    // the empty text where it recurs), and never more than MAX_TEXT
    // characters. Other objects give their own toString, which the engine's
    // interrupt still stops.
    const MAX_TEXT = 16 * 1024 * 1024;
    const isArray = Array.isArray, ErrorType = Error, StringType = String;
    function textOf(value) {
        const seen = [];
        let total = 0;
        function grow(text) {
            total += text.length;
            if (total > MAX_TEXT)
                throw new RangeError('Out of memory');
            return text;
        }
        function text(v) {
            if (v === null || v === undefined)
                return '';
            if (typeof v !== 'object' && typeof v !== 'function')
                return grow(StringType(v));
            if (seen.indexOf(v) >= 0)
                return '';
            if (handles.has(v))
                return grow(StringType(v));
            seen.push(v);
            try {
                if (isArray(v)) {
                    let out = '';
                    const n = v.length;
                    for (let i = 0; i < n; i++)
                        out += (i ? grow(',') : '') + text(v[i]);
                    return out;
                }
                if (v instanceof ErrorType) {
                    const name = text(v.name);
                    const message = text(v.message);
                    return !message ? name : !name ? message : name + ': ' + message;
                }
                return grow(StringType(v));
            } finally {
                seen.pop();
            }
        }
        try {
            return { text: text(value) };
        } catch (e) {
            return { thrown: e };
        }
    }

    // Every function of the engine and of this file, reachable from the
    // global object through properties, accessors and prototypes, plus the
    // constructors that are reachable only through instances: none of them
    // is a function the script declared, whatever name the script gives it.
    const builtins = new Set();
    const objectNames = Object.getOwnPropertyNames, describe = Object.getOwnPropertyDescriptor;
    const prototypeOf = Object.getPrototypeOf, hasOwn = Function.prototype.call.bind(Object.prototype.hasOwnProperty);
    function collectBuiltins(roots) {
        const seen = new Set(), queue = roots.slice();
        while (queue.length) {
            const v = queue.pop();
            if ((typeof v !== 'object' && typeof v !== 'function') || v === null || seen.has(v))
                continue;
            seen.add(v);
            if (typeof v === 'function')
                builtins.add(v);
            queue.push(prototypeOf(v));
            const names = objectNames(v);
            for (let i = 0; i < names.length; i++) {
                const d = describe(v, names[i]);
                if (d)
                    queue.push(d.value, d.get, d.set);
            }
        }
    }
    const hiddenRoots = [g];
    try { hiddenRoots.push(Function('return function*(){}')()); } catch (e) { }
    try { hiddenRoots.push(Function('return async function(){}')()); } catch (e) { }
    try { hiddenRoots.push(Function('return async function*(){}')()); } catch (e) { }
    try { hiddenRoots.push([][Symbol.iterator](), new Map().entries(), new Set().values(), ''[Symbol.iterator]()); } catch (e) { }
    try { hiddenRoots.push(/x/[Symbol.matchAll]('x')); } catch (e) { }

    // Globals of the newer language that scripts of this engine's dialect
    // never used, and that let a script end the whole process from inside
    // the engine (allocations it cannot survive, crashes in its own code):
    // they leave the global object. docs/limits.md lists them.
    [
        'WeakMap', 'WeakSet', 'WeakRef', 'FinalizationRegistry', 'Proxy', 'Reflect', 'Symbol',
        'ArrayBuffer', 'SharedArrayBuffer', 'DataView', 'Atomics',
        'Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array',
        'Uint32Array', 'Float32Array', 'Float64Array', 'BigInt64Array', 'BigUint64Array'
    ].forEach(function (name) { hiddenRoots.push(g[name]); delete g[name]; });
    hiddenRoots.push(String.prototype.padStart, String.prototype.padEnd, Object.getOwnPropertySymbols);
    delete String.prototype.padStart;
    delete String.prototype.padEnd;
    // Symbols still exist (the engine's own keys): their wrappers must not
    // lead back to the constructor, nor may scripts list them.
    delete prototypeOf(Object(toPrimitive)).constructor;
    delete Object.getOwnPropertySymbols;

    // Errors as the old engine gave them: each has a description (its
    // message), and a TypeError (calling what is not a function, such as a
    // member an object lacks) the number of 438, "Object doesn't support
    // this property or method". Assigning either keeps the value given.
    function ownValue(name) {
        return function (v) {
            Object.defineProperty(this, name, { value: v, writable: true, configurable: true, enumerable: true });
        };
    }
    Object.defineProperty(Error.prototype, 'description', {
        get: function () { return this.message; }, set: ownValue('description'), configurable: true
    });
    Object.defineProperty(TypeError.prototype, 'number', {
        get: function () { return -2146827850; }, set: ownValue('number'), configurable: true
    });

    // The engine turns arrays into text by recursion in its own native code,
    // which never checks the stack: an array that holds itself or one nested
    // some thousand deep ends the process. These do the same in script code,
    // whose calls the engine does check ("Maximum call stack size
    // exceeded"); an array met again while its own text is being made gives
    // the empty text there, as browsers do. The longest text they make is
    // MAX_STRING characters ("Out of memory" beyond).
    const MAX_STRING = 1 << 28;
    const ObjectType = Object, objectToString = Object.prototype.toString;
    const joining = new Set();
    function lengthOf(o) {
        const n = Number(o.length);
        return n > 0 ? (n === Infinity ? 9007199254740991 : Math.floor(n)) : 0;
    }
    function joinWith(o, separator, item) {
        if (joining.has(o))
            return '';
        const n = lengthOf(o);
        if (n > 1 && separator.length * (n - 1) > MAX_STRING)
            throw new RangeError('Out of memory');
        joining.add(o);
        try {
            let out = '';
            for (let i = 0; i < n; i++) {
                if (i)
                    out += separator;
                const v = o[i];
                if (v !== undefined && v !== null)
                    out += item(v);
                if (out.length > MAX_STRING)
                    throw new RangeError('Out of memory');
            }
            return out;
        } finally {
            joining.delete(o);
        }
    }
    function plainText(v) { return StringType(v); }
    function localeText(v) { return StringType(ObjectType(v).toLocaleString()); }
    const ArrayProto = Array.prototype;
    function define(object, name, fn) {
        Object.defineProperty(object, name, { value: fn, writable: true, configurable: true, enumerable: false });
    }
    define(ArrayProto, 'join', function join(separator) {
        return joinWith(ObjectType(this), separator === undefined ? ',' : StringType(separator), plainText);
    });
    define(ArrayProto, 'toString', function toString() {
        const o = ObjectType(this);
        const j = o.join;
        return typeof j === 'function' ? j.call(o) : objectToString.call(o);
    });
    define(ArrayProto, 'toLocaleString', function toLocaleString() {
        return joinWith(ObjectType(this), ',', localeText);
    });
    function flatInto(out, source, depth) {
        const n = lengthOf(source);
        for (let i = 0; i < n; i++) {
            if (!(i in source))
                continue;
            const v = source[i];
            if (depth > 0 && isArray(v))
                flatInto(out, v, depth - 1);
            else
                out.push(v);
        }
        return out;
    }
    define(ArrayProto, 'flat', function flat(depth) {
        const d = depth === undefined ? 1 : Number(depth);
        return flatInto([], ObjectType(this), d > 0 ? d : 0);
    });

    // The engine compiles a pattern by recursion: one nested some hundred
    // thousand groups deep ends the process. Patterns made at run time are
    // checked first; the constructor keeps its prototype and its statics
    // (RegExp.$1) through the original.
    const RegExpType = RegExp;
    const MAX_REGEXP_DEPTH = 1000;
    // Every path that compiles text into a pattern goes through here first:
    // the constructor, compile and the string methods that make a pattern of
    // a text. Literals in code are checked before it is compiled (the
    // script's text, eval's and the Function constructor's, by
    // host.prepare).
    function checkNesting(text) {
        let depth = 0;
        for (let i = 0; i < text.length; i++) {
            const c = text.charCodeAt(i);
            if (c === 92)
                i++;
            else if (c === 40 && ++depth > MAX_REGEXP_DEPTH)
                throw makeError(-2146823271, 'Regular expression nested too deeply');
            else if (c === 41)
                depth--;
        }
    }
    function checkPattern(pattern) {
        if (pattern === undefined || pattern === null || handles.has(pattern))
            return;
        if (typeof pattern === 'string')
            checkNesting(pattern);
        else if (!(pattern instanceof RegExpType))
            checkNesting(StringType(pattern));
    }
    function RegExpChecked(pattern, flags) {
        checkPattern(pattern);
        return new RegExpType(pattern, flags);
    }
    const compilePattern = RegExpType.prototype.compile;
    if (typeof compilePattern === 'function')
        define(RegExpType.prototype, 'compile', function compile(pattern, flags) {
            checkPattern(pattern);
            return compilePattern.call(this, pattern, flags);
        });
    ['match', 'matchAll', 'search'].forEach(function (name) {
        const original = String.prototype[name];
        if (typeof original === 'function')
            define(String.prototype, name, {
                [name](pattern) {
                    checkPattern(pattern);
                    return original.apply(this, arguments);
                }
            }[name]);
    });
    const FunctionType = Function, applyFunction = Function.prototype.apply;
    function FunctionChecked() {
        const parts = [];
        for (let i = 0; i < arguments.length; i++)
            parts.push(host.prepare(StringType(arguments[i])));
        return applyFunction.call(FunctionType, null, parts);
    }
    FunctionChecked.prototype = FunctionType.prototype;
    define(FunctionType.prototype, 'constructor', FunctionChecked);
    g.Function = FunctionChecked;
    RegExpChecked.prototype = RegExpType.prototype;
    Object.setPrototypeOf(RegExpChecked, RegExpType);
    g.RegExp = RegExpChecked;
    Object.defineProperty(Object.prototype, PUT_KEY, { value: referenceTo });
    // A direct eval's text is prepared as the script's own text is.
    Object.defineProperty(g, '__lmf_evalText', {
        value: function (text) { return typeof text === 'string' ? host.prepare(text) : text; }
    });

    collectBuiltins(hiddenRoots);

    // Whether the global `name` (an own property, its exact name) is a
    // function the script's code declared: a plain function with its own
    // prototype object, never an engine function, a bound one, a native
    // object or anything inherited.
    function isScriptFunction(name) {
        if (!hasOwn(g, name))
            return false;
        const d = describe(g, name);
        const f = d && d.value;
        return typeof f === 'function' && !builtins.has(f) && !handles.has(f) && hasOwn(f, 'prototype');
    }

    return { wrap: wrap, unwrap: unwrap, makeError: makeError, callForNative: callForNative, textOf: textOf,
             isScriptFunction: isScriptFunction };
})
