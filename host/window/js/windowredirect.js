// Runs in the page's own world before its scripts, in pages of the host's
// own content only: the page window's close, moveTo, moveBy, resizeTo and
// resizeBy act on the host's window that shows the page. Each call is one
// prompt round trip that the host accepts only from its own origins.
(function () {
    'use strict';
    var own = /*LMF-OWN-ORIGINS*/[];
    if (own.indexOf(window.location.origin) < 0)
        return;
    var marker = '\u0001lmf-window\u0001';
    var ask = window.prompt.bind(window);
    function redirect(name, count) {
        var method = function () {
            var call = [name];
            for (var i = 0; i < count; i++) {
                var n = Math.trunc(Number(arguments[i]));
                call.push(isFinite(n) ? n : 0);
            }
            ask(marker + JSON.stringify(call));
        };
        Object.defineProperty(window, name, { configurable: true, writable: true, value: method });
    }
    redirect('close', 0);
    redirect('moveTo', 2);
    redirect('moveBy', 2);
    redirect('resizeTo', 2);
    redirect('resizeBy', 2);
})();
