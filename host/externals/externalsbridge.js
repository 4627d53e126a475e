// The page side of `external`: a proxy whose member reads and calls are each
// one synchronous round trip through prompt(), answered by the host (which
// checks this frame's origin on every call). Objects the host hands out
// become proxies too; their handles are released when the page drops them.
(function () {
    'use strict';
    if (Object.prototype.hasOwnProperty.call(window, '__lmfExternalBridge'))
        return;
    // The origins the host gives `external` to (null: every frame). Other
    // frames get no proxy; the host refuses their calls anyway.
    const own = /*LMF-OWN-ORIGINS*/null;
    if (own !== null && own.indexOf(window.location.origin) < 0)
        return;
    const MARK = '\u0001lmf-external\u0001';
    const nativePrompt = window.prompt.bind(window);

    const functions = new Map();   // id -> page function handed to the host
    const functionIds = new WeakMap();
    let nextFunction = 1;
    const methods = new Set();     // "handle:lowercasename" known to be methods
    const proxies = new Map();     // handle -> {ref, token}
    const handleOf = new WeakMap(); // proxy -> handle
    const toRelease = [];
    let nextToken = 1;
    const registry = typeof FinalizationRegistry === 'function'
        ? new FinalizationRegistry(function (held) {
            const live = proxies.get(held.h);
            if (live && live.token === held.token) {
                proxies.delete(held.h);
                toRelease.push(held.h);
            }
        })
        : null;

    function noSuchObject() {
        return new TypeError('external: no such object');
    }

    function encode(value) {
        if (value === undefined)
            return { $u: 0 };
        if (typeof value === 'function') {
            if (handleOf.has(value))
                return { $h: handleOf.get(value) };
            let id = functionIds.get(value);
            if (id === undefined) {
                id = nextFunction++;
                functionIds.set(value, id);
                functions.set(id, value);
            }
            return { $f: id };
        }
        if (value instanceof Date)
            return { $d: value.getTime() };
        if (Array.isArray(value))
            return value.map(encode);
        if (typeof value === 'number' && !isFinite(value))
            return null;
        return value;
    }

    function decode(value) {
        if (value === null || typeof value !== 'object')
            return value;
        if (Array.isArray(value))
            return value.map(decode);
        if ('$u' in value)
            return undefined;
        if ('$h' in value)
            return proxyFor(value.$h);
        if ('$d' in value)
            return new Date(value.$d);
        return undefined;
    }

    function send(request) {
        if (toRelease.length)
            request.rel = toRelease.splice(0, toRelease.length);
        let reply = nativePrompt(MARK + JSON.stringify(request), '');
        for (;;) {
            if (typeof reply !== 'string')
                throw noSuchObject();
            const r = JSON.parse(reply);
            if (r.none)
                throw noSuchObject();
            if (r.e !== undefined) {
                const error = new Error(r.e);
                error.number = r.n;
                throw error;
            }
            if (r.cb === undefined)
                return r;
            // The host waits inside a call for one of our functions.
            let answer;
            try {
                const fn = functions.get(r.cb);
                if (!fn)
                    throw new Error('external: unknown function');
                answer = { op: 'resume', k: r.k, v: encode(fn.apply(undefined, r.a.map(decode))) };
            } catch (e) {
                answer = { op: 'resume', k: r.k, x: String(e && e.message !== undefined ? e.message : e) };
            }
            reply = nativePrompt(MARK + JSON.stringify(answer), '');
        }
    }

    function method(h, name) {
        return function () {
            const args = Array.prototype.map.call(arguments, encode);
            return decode(send({ op: 'call', h: h, n: name, a: args }).v);
        };
    }

    function member(h, name) {
        const key = h + ':' + name.toLowerCase();
        if (methods.has(key))
            return method(h, name);
        const r = send({ op: 'get', h: h, n: name });
        if (r.m) {
            methods.add(key);
            return method(h, name);
        }
        return decode(r.v);
    }

    function proxyFor(h) {
        const known = proxies.get(h);
        const alive = known && known.ref.deref();
        if (alive)
            return alive;
        const proxy = new Proxy(function () {}, {
            get: function (target, name) {
                // Not members: symbols, and the names promise and JSON code probe.
                if (typeof name !== 'string' || name === 'then' || name === 'toJSON')
                    return undefined;
                return member(h, name);
            },
            set: function (target, name, value) {
                if (typeof name !== 'string')
                    return false;
                send({ op: 'put', h: h, n: name, a: [encode(value)] });
                return true;
            },
            apply: function (target, self, args) {
                return decode(send({ op: 'apply', h: h, a: args.map(encode) }).v);
            }
        });
        handleOf.set(proxy, h);
        const token = nextToken++;
        proxies.set(h, { ref: new WeakRef(proxy), token: token });
        if (registry && h !== 0)
            registry.register(proxy, { h: h, token: token });
        return proxy;
    }

    const root = proxyFor(0);
    Object.defineProperty(window, '__lmfExternalBridge', { value: Object.freeze({ version: 1 }) });
    Object.defineProperty(window, 'external', { value: root, configurable: true, writable: true, enumerable: true });
})();
