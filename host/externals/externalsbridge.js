// The page side of `external`: a proxy whose member reads and calls are each
// one synchronous round trip through prompt(), answered by the host (which
// checks this frame's origin on every call). Objects the host hands out
// become proxies too; their handles are released when the page drops them.
//
// The engine cuts a prompt's text at 10,240 characters, so longer requests
// go in pieces. While the page unloads (beforeunload, pagehide, unload and
// the visibilitychange that comes with them) the engine allows no prompt:
// then calls go one way through the console with this page's token, and
// return nothing, so a page can still save its state as it closes.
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
    const nativeLog = console.log.bind(console);
    const POSTED = '\u0001lmf-external-post\u0001';
    const token = /*LMF-POST-TOKEN*/null;
    const PIECE = 8000;
    const pieceSeries = Math.random().toString(36).slice(2, 10);
    let nextPieced = 1;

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

    // One round trip; null when the engine blocks prompts.
    function ask(text) {
        if (text.length <= PIECE)
            return nativePrompt(MARK + text, '');
        const id = pieceSeries + (nextPieced++).toString(36);
        let at = 0;
        while (text.length - at > PIECE) {
            let end = at + PIECE;
            const c = text.charCodeAt(end - 1);
            if (c >= 0xD800 && c <= 0xDBFF)
                end--;   // a surrogate pair stays in one piece
            const r = nativePrompt(MARK + '\u0002' + id + '\u0003' + text.slice(at, end), '');
            if (r !== '{"more":1}')
                return r;
            at = end;
        }
        return nativePrompt(MARK + '\u0004' + id + '\u0003' + text.slice(at), '');
    }

    // Sends `request`; a read while prompts are blocked sends nothing and
    // answers {posted: 1}, a call or a write goes one way.
    function send(request) {
        if (toRelease.length)
            request.rel = toRelease.splice(0, toRelease.length);
        const text = JSON.stringify(request);
        let reply = ask(text);
        if (reply === null && token !== null) {
            if (request.op !== 'get')
                nativeLog(POSTED + token + text);
            return { posted: 1 };
        }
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
            reply = ask(JSON.stringify(answer));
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
        if (r.posted)
            return method(h, name);   // nothing can be read now; only calls go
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
