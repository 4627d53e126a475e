// Page script of the editor page: selection, moving and scaling of frames
// with the mouse, and key presses, all reported through window.status.
var moPostfix = "_on";
var mouseover = true;
var requiredAspect = 552 / 288;
var currentElement;
var editElement;
var xcoor, ycoor;
var pleft, ptop;

document.onkeydown = whichKey;
document.onmousedown = coordinates;
document.onmouseup = mouseup;
// Handles are images: keep the engine from starting a drag or a text
// selection of its own while a frame is dragged.
document.ondragstart = function () { return false; };
document.onselectstart = function () { return false; };

// A move or scale is recorded at mouse-down, but the program reads the
// message later, when a quick drag may already have moved the frame: the
// start values travel with the message ("recordPosition:20px,30px").
// The handles sit inside the edit outline, whose own handler records a move
// too as the press bubbles up: one press is one gesture, so only its first
// record (the innermost element's) is sent, and undo takes a resize back in
// one step.
(function () {
    var hook = Object.getOwnPropertyDescriptor(window, "status");
    if (!hook || !hook.set || !hook.configurable)
        return;
    var recordedPress = null;
    Object.defineProperty(window, "status", {
        configurable: true,
        get: hook.get,
        set: function (value) {
            var text = String(value);
            if (text === "recordPosition" || text === "recordScale") {
                var press = window.event;
                if (press && press.type === "mousedown") {
                    if (press === recordedPress)
                        return;
                    recordedPress = press;
                }
            }
            hook.set.call(window, withStartValues(text));
        }
    });
})();

function withStartValues(text) {
    var element = currentElement ? byId(currentElement) : null;
    if (!element)
        return text;
    if (text === "recordPosition")
        return text + ":" + element.style.left + "," + element.style.top;
    if (text === "recordScale")
        return text + ":" + element.style.width + "," + element.style.height;
    return text;
}

function byId(id) {
    return document.getElementById(id);
}

function pixels(text) {
    var n = parseInt(String(text).toLowerCase().replace("px", ""), 10);
    return isNaN(n) ? 0 : n;
}

function leftButtonHeld(e) {
    return e.buttons === 1;
}

function createFrame(markup) {
    var body = byId("bodyId");
    body.innerHTML = body.innerHTML + markup;
}

function selectFromVB(id) {
    var element = byId(id);
    if (element)
        selectElement(element);
    window.status = "element";
    window.status = "";
}

function selectNone() {
    byId("editFrame").style.visibility = "hidden";
}

function getStyle(id, property) {
    var element = byId(id);
    if (!element)
        return "";
    return String(window.getComputedStyle(element)[property]);
}

function placeXScale() {
    var outline = byId("editFrame");
    var handle = byId("xScaleIcon");
    handle.style.top = (pixels(outline.style.height) / 2 - 7) + "px";
    handle.style.left = (pixels(outline.style.width) - 7) + "px";
}

function placeYScale() {
    var outline = byId("editFrame");
    var handle = byId("yScaleIcon");
    handle.style.top = (pixels(outline.style.height) - 7) + "px";
    handle.style.left = (pixels(outline.style.width) / 2 - 7) + "px";
}

function selectElement(element) {
    currentElement = element.id;
    var padding = pixels(getStyle(element.id, "padding"));
    var height = pixels(getStyle(element.id, "height"));
    var width = pixels(getStyle(element.id, "width"));
    var outline = byId("editFrame");
    outline.style.height = (height + 2 * padding) + "px";
    outline.style.width = (width + 2 * padding) + "px";
    outline.style.left = getStyle(element.id, "left");
    outline.style.top = getStyle(element.id, "top");
    outline.style.visibility = "visible";
    placeXScale();
    placeYScale();
}

function mouseOnMe(image) {
    var source = image.src;
    if (source.indexOf(moPostfix) >= 0)
        return;
    var dot = source.lastIndexOf(".");
    if (dot < 0)
        return;
    image.src = source.substring(0, dot) + moPostfix + source.substring(dot);
}

function mouseOutMe(image) {
    var source = image.src;
    var dot = source.lastIndexOf(".");
    // Only a highlighted name loses its suffix; anything else stays intact.
    if (dot < moPostfix.length || source.substring(dot - moPostfix.length, dot) !== moPostfix)
        return;
    image.src = source.substring(0, dot - moPostfix.length) + source.substring(dot);
}

function whichKey(e) {
    e = e || window.event;
    var text = "registerKey:";
    if (e.keyCode > 32) {
        if (e.shiftKey)
            text += "shift";
        if (e.ctrlKey)
            text += "ctrl";
        if (e.altKey)
            text += "alt";
        text += e.keyCode;
    }
    if (text.length > "registerKey:".length) {
        window.status = text;
        window.status = "";
    }
}

function coordinates(e) {
    e = e || window.event;
    var target = e.target;
    if (target && target.nodeType !== 1)
        target = target.parentNode;
    editElement = (target && target.id) ? target.id : "";
    window.status = editElement;
    if (editElement === "")
        return;
    var outline = byId("editFrame");
    if (outline.style.visibility === "hidden")
        return;
    mouseover = true;
    xcoor = e.clientX;
    ycoor = e.clientY;
    var dragged;
    if (editElement === "yScaleIcon") {
        dragged = byId("yScaleIcon");
        document.onmousemove = scaleFrameY;
    } else if (editElement === "xScaleIcon") {
        dragged = byId("xScaleIcon");
        document.onmousemove = scaleFrameX;
    } else {
        dragged = outline;
        document.onmousemove = moveImage;
    }
    pleft = pixels(dragged.style.left);
    ptop = pixels(dragged.style.top);
}

function moveImage(e) {
    e = e || window.event;
    if (!mouseover || !leftButtonHeld(e))
        return;
    var outline = byId("editFrame");
    outline.style.left = (pleft + (e.clientX - xcoor)) + "px";
    outline.style.top = (ptop + (e.clientY - ycoor)) + "px";
    var element = byId(currentElement);
    if (element) {
        element.style.left = outline.style.left;
        element.style.top = outline.style.top;
    }
    return false;
}

function scaleFrameY(e) {
    e = e || window.event;
    if (!mouseover || !leftButtonHeld(e))
        return;
    var place = ptop + (e.clientY - ycoor);
    if (place > 0) {
        var handle = byId("yScaleIcon");
        var outline = byId("editFrame");
        var element = byId(currentElement);
        handle.style.top = place + "px";
        var tmp = pixels(handle.style.top) + 7;
        outline.style.height = tmp + "px";
        if (element)
            element.style.height = outline.style.height;
        if (currentElement === "frame#Viewer") {
            outline.style.width = (tmp * requiredAspect) + "px";
            if (element)
                element.style.width = outline.style.width;
            placeYScale();
        }
        placeXScale();
    }
    return false;
}

function scaleFrameX(e) {
    e = e || window.event;
    if (!mouseover || !leftButtonHeld(e))
        return;
    var place = pleft + (e.clientX - xcoor);
    if (place > 0) {
        var handle = byId("xScaleIcon");
        var outline = byId("editFrame");
        var element = byId(currentElement);
        handle.style.left = place + "px";
        var tmp = pixels(handle.style.left) + 7;
        outline.style.width = tmp + "px";
        if (element)
            element.style.width = outline.style.width;
        if (currentElement === "frame#Viewer") {
            outline.style.height = (tmp / requiredAspect) + "px";
            if (element)
                element.style.height = outline.style.height;
            placeXScale();
        }
        placeYScale();
    }
    return false;
}

function mouseup(e) {
    mouseover = false;
    window.status = "update";
    window.status = "";
}
