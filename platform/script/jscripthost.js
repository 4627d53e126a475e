// Host side of the JScript engine, evaluated once per engine. It receives the
// native bridge and returns the helpers the native side uses. Dispatch
// objects become proxies whose members are found ignoring case (through
// the native member table) and whose default member runs when the object is
// called like a function.
(function (host) {
    'use strict';
    const METHOD = 1, PROPERTYGET = 2;
    const handles = new WeakMap(); // proxy -> native handle

    function makeError(number, description) {
        const e = new Error(description);
        e.number = number;
        e.description = description;
        return e;
    }

    function wrap(h, callable) {
        // Per object cache: name -> dispatch id (a property read at once) or
        // a function that calls the method.
        const members = new Map();
        const proxy = new Proxy(callable ? function () {} : {}, {
            get(target, name) {
                if (typeof name !== 'string') {
                    if (name === Symbol.toPrimitive)
                        return function () { return h.primitive(); };
                    return undefined;
                }
                let m = members.get(name);
                if (m === undefined) {
                    const d = h.describe(name);
                    if (d === null)
                        return undefined;
                    const id = d[0];
                    m = d[1] ? id : function () { return h.invoke(id, METHOD | PROPERTYGET, Array.prototype.slice.call(arguments)); };
                    members.set(name, m);
                }
                return typeof m === 'number' ? h.invoke(m, PROPERTYGET, []) : m;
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
                return h.invoke(0, METHOD | PROPERTYGET, args);
            }
        });
        handles.set(proxy, h);
        return proxy;
    }

    function unwrap(value) {
        return handles.get(value);
    }

    const g = globalThis;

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

    return { wrap: wrap, unwrap: unwrap, makeError: makeError };
})
