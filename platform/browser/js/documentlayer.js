// Document operations for the program, run in an isolated world so that the
// page's own globals are untouched. Reads answer the way the editor expects:
// style names ignoring case, colours as "#rrggbb", image references as
// url(path) without quotes, an unset stacking order as "0", and bare numbers
// in markup and writes taken as pixels.
var __lmfDoc = (function () {
    'use strict';

    // Properties whose bare numbers mean pixels (the legacy engine's reading).
    var LENGTH_PROPS = {};
    ['left', 'top', 'right', 'bottom', 'width', 'height', 'min-width', 'min-height',
     'max-width', 'max-height', 'padding', 'padding-left', 'padding-right', 'padding-top',
     'padding-bottom', 'margin', 'margin-left', 'margin-right', 'margin-top', 'margin-bottom',
     'border', 'border-width', 'border-left', 'border-right', 'border-top', 'border-bottom',
     'border-left-width', 'border-right-width', 'border-top-width', 'border-bottom-width',
     'font-size', 'letter-spacing', 'word-spacing', 'text-indent', 'outline', 'outline-width',
     'background-position'].forEach(function (p) { LENGTH_PROPS[p] = true; });

    var BARE_NUMBER = /(^|[\s,])([-+]?(?:\d+\.?\d*|\.\d+))(?=[\s,]|$)/g;

    var nameMap = null;
    function styleName(name) {
        if (!nameMap) {
            nameMap = Object.create(null);
            var probe = document.createElement('div').style;
            for (var key in probe) {
                if (typeof probe[key] !== 'function' && isNaN(Number(key)))
                    nameMap[key.toLowerCase()] = key;
            }
        }
        var real = nameMap[String(name).toLowerCase()];
        if (!real)
            throw new Error('Unknown style property: ' + name);
        return real;
    }

    function cssName(real) {
        if (real.indexOf('-') >= 0)
            return real.toLowerCase();
        return real.replace(/[A-Z]/g, function (c) { return '-' + c.toLowerCase(); });
    }

    function hex2(n) {
        n = Math.max(0, Math.min(255, Math.round(Number(n))));
        return (n < 16 ? '0' : '') + n.toString(16);
    }

    function normaliseRead(real, value) {
        var v = value == null ? '' : String(value);
        v = v.replace(/rgba?\(\s*([\d.]+)[,\s]+([\d.]+)[,\s]+([\d.]+)(?:\s*[,/]\s*([\d.]+%?))?\s*\)/g,
            function (m, r, g, b, a) {
                if (a !== undefined && parseFloat(a) === 0)
                    return 'transparent';
                return '#' + hex2(r) + hex2(g) + hex2(b);
            });
        v = v.replace(/url\(\s*(['"])((?:\\.|(?!\1).)*)\1\s*\)/g, function (m, q, path) {
            return 'url(' + path.replace(/\\(.)/g, '$1') + ')';
        });
        // Keywords the legacy engine never reported read as unset.
        if (v === 'initial' || v === 'inherit' || v === 'unset')
            v = '';
        if (real === 'zIndex' && v === '')
            v = '0';
        return v;
    }

    // A url(...) whose path holds characters CSS would misread is quoted, so
    // paths with spaces or parentheses still work; reads drop the quotes again.
    function quoteUrl(path) {
        if (!/[\s'"()\\]/.test(path))
            return 'url(' + path + ')';
        return 'url("' + path.replace(/\\/g, '\\\\').replace(/"/g, '\\"') + '")';
    }

    function quoteUrls(v) {
        // One reference filling the whole value may hold ")" in its path.
        var whole = /^\s*url\(\s*(?!['"])(.*?)\s*\)\s*$/.exec(v);
        if (whole)
            return quoteUrl(whole[1]);
        return v.replace(/url\(\s*([^'")][^)]*?)\s*\)/g, function (m, path) { return quoteUrl(path); });
    }

    function normaliseWrite(real, value) {
        var css = cssName(real);
        if (typeof value === 'number')
            return LENGTH_PROPS[css] ? value + 'px' : String(value);
        var v = value == null ? '' : String(value);
        if (LENGTH_PROPS[css])
            v = v.replace(BARE_NUMBER, function (m, lead, num) { return lead + num + 'px'; });
        return quoteUrls(v);
    }

    function fixElement(el) {
        var raw = el.getAttribute && el.getAttribute('style');
        if (!raw || !/\d|url/i.test(raw))
            return;
        var decls = raw.split(';');
        for (var i = 0; i < decls.length; ++i) {
            var colon = decls[i].indexOf(':');
            if (colon < 0)
                continue;
            var prop = decls[i].slice(0, colon).trim().toLowerCase();
            var value = decls[i].slice(colon + 1).trim();
            if (!value || el.style.getPropertyValue(prop) !== '')
                continue; // the engine took it as written
            var important = '';
            var m = /!\s*important\s*$/i.exec(value);
            if (m) {
                important = 'important';
                value = value.slice(0, m.index).trim();
            }
            var fixed = LENGTH_PROPS[prop]
                ? value.replace(BARE_NUMBER, function (mm, lead, num) { return lead + num + 'px'; })
                : value;
            fixed = quoteUrls(fixed);
            if (fixed !== value)
                el.style.setProperty(prop, fixed, important);
        }
    }

    function fixMarkup(root) {
        root = root || document.documentElement;
        if (!root)
            return;
        fixElement(root);
        var list = root.getElementsByTagName('*');
        for (var i = 0; i < list.length; ++i)
            fixElement(list[i]);
    }

    function all() {
        return document.getElementsByTagName('*');
    }

    function find(locator) {
        if (typeof locator === 'number')
            return all()[locator] || null;
        var id = String(locator);
        if (id === '')
            return null;
        var el = document.getElementById(id);
        if (el)
            return el;
        var lower = id.toLowerCase();
        var list = all();
        for (var i = 0; i < list.length; ++i) {
            if (list[i].id && list[i].id.toLowerCase() === lower)
                return list[i];
        }
        return null;
    }

    function need(locator) {
        var el = find(locator);
        if (!el)
            throw new Error('No element ' + (typeof locator === 'number' ? 'at index ' : 'with id ') + locator);
        return el;
    }

    function readStyle(el, name) {
        var real = styleName(name);
        return normaliseRead(real, el.style[real]);
    }

    function writeStyle(el, name, value) {
        var real = styleName(name);
        el.style[real] = normaliseWrite(real, value);
    }

    return {
        length: function () { return all().length; },
        id: function (loc) { return need(loc).id; },
        exists: function (loc) { return find(loc) !== null; },
        hasExactId: function (id) {
            var list = all();
            for (var i = 0; i < list.length; ++i)
                if (list[i].id === id)
                    return true;
            return false;
        },
        ids: function () {
            var list = all(), out = new Array(list.length);
            for (var i = 0; i < list.length; ++i)
                out[i] = list[i].id;
            return out;
        },
        innerHTML: function (loc) { return need(loc).innerHTML; },
        setInnerHTML: function (loc, html) {
            var el = need(loc);
            el.innerHTML = html;
            fixMarkup(el);
        },
        style: function (loc, name) { return readStyle(need(loc), name); },
        setStyle: function (loc, name, value) { writeStyle(need(loc), name, value); },
        setStyles: function (loc, pairs) {
            var el = need(loc);
            for (var i = 0; i < pairs.length; ++i)
                writeStyle(el, pairs[i][0], pairs[i][1]);
        },
        snapshot: function (names, idContains, withHtml) {
            var list = all(), out = [];
            var reals = names.map(styleName);
            for (var i = 0; i < list.length; ++i) {
                var el = list[i];
                if (idContains && (!el.id || el.id.indexOf(idContains) < 0))
                    continue;
                var values = new Array(reals.length);
                for (var k = 0; k < reals.length; ++k)
                    values[k] = normaliseRead(reals[k], el.style[reals[k]]);
                out.push([i, el.id, values, withHtml ? el.innerHTML : null]);
            }
            return out;
        },
        fixMarkup: function () { fixMarkup(null); }
    };
})();
