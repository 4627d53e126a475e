// Comforts of today's layout editors, beside the page's own behaviour:
// edges and centres snap while a frame is moved or scaled with the mouse
// (Ctrl moves freely; so does Alt pressed once the button is down, since
// window managers take Alt with a press for moving whole windows), thin guides and a distance label show what it snapped
// to, a ring drawn just outside the selected frame, a limit that keeps the
// move handle within reach, and a notice of the dragged frame's box on every
// step so the program can follow the drag live.
var lmfComforts = (function () {
    var noticeMarker = "\u0001lmf-notice\u0001";
    var handleReach = 6;    // the move handle stays this far onto the page
    var gridStep = 10;      // the grid images draw a line every 10 pixels
    var snapScreenPixels = 5;
    var options = { zoom: 1, snapping: true };
    var drag = null;        // what the gesture started from, set at mouse-down
    var layer = null;       // guides and the distance label
    var ringStyle = null;

    function notice(text) {
        console.log(noticeMarker + text);
    }

    function visible(element) {
        return window.getComputedStyle(element).visibility !== "hidden";
    }

    function box(element) {
        return { left: element.offsetLeft, top: element.offsetTop,
                 width: element.offsetWidth, height: element.offsetHeight };
    }

    function pageBox() {
        var page = byId("pageSize");
        return { width: pixels(page.style.width), height: pixels(page.style.height) };
    }

    // Lines worth snapping to, collected once per gesture.
    function snapTargets(movingId) {
        var page = pageBox();
        var xs = [0, page.width / 2, page.width];
        var ys = [0, page.height / 2, page.height];
        var neighbours = [];
        var all = document.getElementsByTagName("div");
        for (var i = 0; i < all.length; ++i) {
            var element = all[i];
            if (element.id.indexOf("frame#") !== 0 || element.id === movingId || !visible(element))
                continue;
            var b = box(element);
            neighbours.push(b);
            xs.push(b.left, b.left + b.width / 2, b.left + b.width);
            ys.push(b.top, b.top + b.height / 2, b.top + b.height);
        }
        var grid = byId("grid");
        return { xs: xs, ys: ys, neighbours: neighbours,
                 grid: !!grid && visible(grid), page: page };
    }

    // The smallest shift that puts one of `edges` on a target within reach.
    function bestSnap(edges, targets, gridOn, reach) {
        var best = null;
        function consider(edge, target) {
            var shift = target - edge;
            if (Math.abs(shift) <= reach && (best === null || Math.abs(shift) < Math.abs(best.shift)))
                best = { shift: shift, at: target };
        }
        for (var i = 0; i < edges.length; ++i) {
            for (var k = 0; k < targets.length; ++k)
                consider(edges[i], targets[k]);
            if (gridOn)
                consider(edges[i], Math.round(edges[i] / gridStep) * gridStep);
        }
        return best;
    }

    function ensureLayer() {
        if (layer && layer.parentNode)
            return layer;
        layer = document.createElement("div");
        layer.className = "lmfGuides";
        layer.style.cssText = "position:absolute;left:0px;top:0px;width:0px;height:0px;"
            + "pointer-events:none;z-index:2147483000;visibility:visible;";
        document.documentElement.appendChild(layer);
        return layer;
    }

    function clearGuides() {
        if (layer)
            layer.innerHTML = "";
    }

    function line(vertical, at, extent) {
        var guide = document.createElement("div");
        guide.className = vertical ? "lmfGuideX" : "lmfGuideY";
        guide.style.cssText = "position:absolute;pointer-events:none;background:#ff2d8a;"
            + (vertical ? "left:" + at + "px;top:0px;width:1px;height:" + extent + "px;"
                        : "top:" + at + "px;left:0px;height:1px;width:" + extent + "px;");
        ensureLayer().appendChild(guide);
    }

    // Gaps to the nearest frames beside and above or below the moving box.
    function distanceText(b, neighbours) {
        var left = null, right = null, up = null, down = null;
        for (var i = 0; i < neighbours.length; ++i) {
            var n = neighbours[i];
            var overlapY = n.top < b.top + b.height && n.top + n.height > b.top;
            var overlapX = n.left < b.left + b.width && n.left + n.width > b.left;
            if (overlapY && n.left + n.width <= b.left)
                left = left === null ? b.left - (n.left + n.width) : Math.min(left, b.left - (n.left + n.width));
            if (overlapY && n.left >= b.left + b.width)
                right = right === null ? n.left - (b.left + b.width) : Math.min(right, n.left - (b.left + b.width));
            if (overlapX && n.top + n.height <= b.top)
                up = up === null ? b.top - (n.top + n.height) : Math.min(up, b.top - (n.top + n.height));
            if (overlapX && n.top >= b.top + b.height)
                down = down === null ? n.top - (b.top + b.height) : Math.min(down, n.top - (b.top + b.height));
        }
        var parts = [];
        if (left !== null) parts.push("\u2190 " + Math.round(left));
        if (right !== null) parts.push("\u2192 " + Math.round(right));
        if (up !== null) parts.push("\u2191 " + Math.round(up));
        if (down !== null) parts.push("\u2193 " + Math.round(down));
        return parts.join("  ");
    }

    function showGuides(b, snapX, snapY) {
        clearGuides();
        var extentX = Math.max(drag.targets.page.width, document.documentElement.scrollWidth);
        var extentY = Math.max(drag.targets.page.height, document.documentElement.scrollHeight);
        if (snapX)
            line(true, snapX.at, extentY);
        if (snapY)
            line(false, snapY.at, extentX);
        var text = distanceText(b, drag.targets.neighbours);
        if (text) {
            var label = document.createElement("div");
            label.className = "lmfDistance";
            label.style.cssText = "position:absolute;pointer-events:none;white-space:nowrap;"
                + "font:11px sans-serif;color:#ffffff;background:#ff2d8a;padding:1px 4px;border-radius:3px;"
                + "left:" + b.left + "px;top:" + (b.top + b.height + 6) + "px;";
            label.appendChild(document.createTextNode(text));
            ensureLayer().appendChild(label);
        }
    }

    function reach() {
        return snapScreenPixels / (options.zoom > 0 ? options.zoom : 1);
    }

    var freeNow = false;     // the last step of the gesture moved freely

    function snapsNow(e) {
        freeNow = !!(e.ctrlKey || e.altKey);
        return options.snapping && !freeNow;
    }

    // "drag ID LEFT TOP WIDTH HEIGHT MODE": MODE is "snap" or "free".
    function sendBox(element) {
        notice("drag " + element.id + " " + pixels(element.style.left) + " " + pixels(element.style.top) + " "
               + pixels(element.style.width) + " " + pixels(element.style.height) + " "
               + (options.snapping && !freeNow ? "snap" : "free"));
    }

    function placeRing() {
        if (!ringStyle) {
            ringStyle = document.createElement("style");
            document.getElementsByTagName("head")[0].appendChild(ringStyle);
        }
        var element = currentElement ? byId(currentElement) : null;
        if (!element) {
            ringStyle.textContent = "";
            return;
        }
        // The outline's padding box starts one pixel inside the frame's
        // corner: the ring (2 pixels) stands one pixel outside the frame.
        ringStyle.textContent = "#editFrame::before{content:'';position:absolute;pointer-events:none;"
            + "left:-4px;top:-4px;width:" + (element.offsetWidth + 2) + "px;height:"
            + (element.offsetHeight + 2) + "px;border:2px solid #2f7bf6;}";
    }

    // Wrap the page's gesture functions: their own work first, then ours.
    var ownMove = moveImage, ownScaleX = scaleFrameX, ownScaleY = scaleFrameY, ownSelect = selectElement;

    moveImage = function (e) {
        e = e || window.event;
        var result = ownMove(e);
        var element = currentElement ? byId(currentElement) : null;
        if (!drag || !element || !mouseover || !leftButtonHeld(e))
            return result;
        var outline = byId("editFrame");
        var left = pixels(outline.style.left), top = pixels(outline.style.top);
        var b = { left: left, top: top, width: element.offsetWidth, height: element.offsetHeight };
        var snapX = null, snapY = null;
        if (snapsNow(e)) {
            snapX = bestSnap([b.left, b.left + b.width / 2, b.left + b.width], drag.targets.xs, drag.targets.grid, reach());
            snapY = bestSnap([b.top, b.top + b.height / 2, b.top + b.height], drag.targets.ys, drag.targets.grid, reach());
            if (snapX) left = Math.round(left + snapX.shift);
            if (snapY) top = Math.round(top + snapY.shift);
        }
        // Never so far off the page that the move handle is out of reach.
        var page = drag.targets.page;
        left = Math.min(Math.max(left, Math.min(-handleReach, drag.left)), Math.max(page.width - handleReach, drag.left));
        top = Math.min(Math.max(top, Math.min(-handleReach, drag.top)), Math.max(page.height - handleReach, drag.top));
        outline.style.left = left + "px";
        outline.style.top = top + "px";
        element.style.left = outline.style.left;
        element.style.top = outline.style.top;
        b.left = left;
        b.top = top;
        showGuides(b, snapX && snapX.at !== undefined ? snapX : null, snapY);
        sendBox(element);
        return result;
    };

    function afterScale(e, horizontal) {
        var element = currentElement ? byId(currentElement) : null;
        if (!drag || !element || !mouseover || !leftButtonHeld(e))
            return;
        var outline = byId("editFrame");
        var b = box(element);
        var snapX = null, snapY = null;
        // The viewer keeps its aspect: only the page's own rule sizes it.
        if (snapsNow(e) && currentElement !== "frame#Viewer") {
            // Both handles alike: the far edge snaps and the size follows it.
            var axis = horizontal
                ? {edge: b.left + b.width, targets: drag.targets.xs, size: "width",
                   icon: "xScaleIcon", iconSide: "left", placeOther: placeYScale}
                : {edge: b.top + b.height, targets: drag.targets.ys, size: "height",
                   icon: "yScaleIcon", iconSide: "top", placeOther: placeXScale};
            var snap = bestSnap([axis.edge], axis.targets, drag.targets.grid, reach());
            if (snap) {
                var size = Math.round(pixels(outline.style[axis.size]) + snap.shift);
                if (size > 7) {
                    byId(axis.icon).style[axis.iconSide] = (size - 7) + "px";
                    outline.style[axis.size] = size + "px";
                    element.style[axis.size] = outline.style[axis.size];
                    axis.placeOther();
                }
            }
            if (horizontal)
                snapX = snap;
            else
                snapY = snap;
        }
        placeRing();
        showGuides(box(element), snapX, snapY);
        sendBox(element);
    }

    scaleFrameX = function (e) {
        e = e || window.event;
        var result = ownScaleX(e);
        afterScale(e, true);
        return result;
    };

    scaleFrameY = function (e) {
        e = e || window.event;
        var result = ownScaleY(e);
        afterScale(e, false);
        return result;
    };

    // The ring follows the selected frame's box whatever changes it (a
    // pasted look, an undo, a typed border or padding).
    var watcher = typeof ResizeObserver === "function" ? new ResizeObserver(function () { placeRing(); }) : null;

    selectElement = function (element) {
        ownSelect(element);
        placeRing();
        if (watcher) {
            watcher.disconnect();
            watcher.observe(element, { box: "border-box" });
        }
    };

    // After the page's own mouse-down: note where the gesture starts.
    document.addEventListener("mousedown", function (e) {
        drag = null;
        var element = currentElement ? byId(currentElement) : null;
        var outline = byId("editFrame");
        if (!element || !outline || outline.style.visibility === "hidden" || !editElement)
            return;
        drag = { left: pixels(element.style.left), top: pixels(element.style.top),
                 targets: snapTargets(currentElement) };
    });

    // The arrow keys nudge the selected frame; the view stays where it is.
    document.addEventListener("keydown", function (e) {
        var outline = byId("editFrame");
        if (e.keyCode >= 37 && e.keyCode <= 40 && !e.ctrlKey && !e.altKey && !e.metaKey
            && currentElement && currentElement.indexOf("frame#") === 0 && outline && outline.style.visibility !== "hidden")
            e.preventDefault();
    });

    document.addEventListener("mouseup", function () {
        drag = null;
        clearGuides();
        placeRing();
    });

    return {
        set: function (text) {
            var parts = String(text).split("=");
            if (parts[0] === "zoom")
                options.zoom = parseFloat(parts[1]) || 1;
            else if (parts[0] === "snapping")
                options.snapping = parts[1] === "1";
        }
    };
})();

// The id of the frame at a point of the view ("x,y" in page pixels), or ""
// when there is none; the edit outline and its handles do not count.
function lmfComfortsFrameAt(text) {
    var at = String(text).split(",");
    var hits = document.elementsFromPoint(parseFloat(at[0]), parseFloat(at[1]));
    for (var i = 0; i < hits.length; ++i) {
        for (var element = hits[i]; element && element !== document.body; element = element.parentNode) {
            if (element.id && element.id.indexOf("frame#") === 0)
                return element.id;
        }
    }
    return "";
}

// One setting of the comforts, "name=value" (zoom=2, snapping=0).
function lmfComfortsSet(text) {
    lmfComforts.set(text);
}
