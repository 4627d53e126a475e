// Runs in the page's own world before its scripts. Every assignment to
// window.status, the empty text included, becomes one ordered console message
// that the program turns into a status-text event.
(function () {
    'use strict';
    var marker = '\u0001lmf-status\u0001';
    var log = console.log.bind(console);
    var current = '';
    try {
        Object.defineProperty(window, 'status', {
            configurable: true,
            get: function () { return current; },
            set: function (value) {
                current = String(value);
                log(marker + current);
            }
        });
    } catch (e) {
        log('\u0001lmf-error\u0001status hook: ' + e);
    }
})();
