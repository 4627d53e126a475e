#!/usr/bin/python3
"""Draws the template editor's program-folder images and writes its default
and sample projects.

Everything here is drawn from scratch with Pillow (Debian: python3-pil), so the
images are our own.  The outputs are committed; the build only copies them, so
run this by hand after changing a drawing:

    /usr/bin/python3 resources/tools/make_assets.py

Drawings are made at four times their size and scaled down, which gives
smooth edges; GIFs get a 255-colour palette plus one transparent index.
The output is deterministic (fixed random seeds), so an unchanged drawing
gives unchanged files.
"""

import math
import os
import random

from PIL import Image, ImageDraw, ImageFilter, ImageFont

RES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IMAGES = os.path.join(RES, "images")
DUMMY = os.path.join(IMAGES, "dummy_images")
BUTTONS = os.path.join(IMAGES, "buttons")
SS = 4  # supersampling factor

FONT_DIR = "/usr/share/fonts/truetype/dejavu"


def font(size, bold=False, serif=False, condensed=False):
    name = "DejaVuSerif" if serif else "DejaVuSans"
    if condensed:
        name += "Condensed"
    if bold:
        name += "-Bold"
    return ImageFont.truetype(os.path.join(FONT_DIR, name + ".ttf"), size)


# --------------------------------------------------------------- file output

def save_gif(img, path):
    """Palette GIF; pixels less than half opaque become the transparent index."""
    img = img.convert("RGBA")
    alpha = img.getchannel("A")
    transparent = alpha.getextrema()[0] < 128
    rgb = Image.new("RGB", img.size, (0, 0, 0))
    rgb.paste(img, mask=alpha)
    pal = rgb.quantize(colors=255 if transparent else 256,
                       method=Image.Quantize.MEDIANCUT,
                       dither=Image.Dither.NONE)
    palette = pal.getpalette()[:765]
    palette += [0] * (768 - len(palette))
    pal.putpalette(palette)
    if transparent:
        pal.paste(255, mask=alpha.point(lambda a: 255 if a < 128 else 0))
        pal.save(path, transparency=255)
    else:
        pal.save(path)


def save_animated_gif(frames, path, duration):
    pals = []
    for f in frames:
        rgb = f.convert("RGB")
        pals.append(rgb.quantize(colors=256, method=Image.Quantize.MEDIANCUT,
                                 dither=Image.Dither.NONE))
    pals[0].save(path, save_all=True, append_images=pals[1:],
                 duration=duration, loop=0, disposal=1)


def save_jpg(img, path, quality=82):
    img.convert("RGB").save(path, quality=quality, optimize=True)


def down(img, size):
    return img.resize(size, Image.Resampling.LANCZOS)


# ------------------------------------------------------------------ helpers

def hexrgb(text, a=255):
    text = text.lstrip("#")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), a)


def lerp(c1, c2, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c1, c2))


def vgradient(size, stops):
    """Vertical gradient; stops is a list of (position 0..1, colour)."""
    w, h = size
    img = Image.new("RGBA", size)
    d = ImageDraw.Draw(img)
    for y in range(h):
        t = y / max(1, h - 1)
        for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
            if p0 <= t <= p1:
                d.line([(0, y), (w, y)], fill=lerp(c0, c1, (t - p0) / max(1e-9, p1 - p0)))
                break
    return img


def rounded_mask(size, radius, corners=(True, True, True, True)):
    """corners: top-left, top-right, bottom-right, bottom-left rounded."""
    w, h = size
    m = Image.new("L", size, 0)
    d = ImageDraw.Draw(m)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=radius, fill=255)
    boxes = ([0, 0, radius, radius], [w - 1 - radius, 0, w - 1, radius],
             [w - 1 - radius, h - 1 - radius, w - 1, h - 1], [0, h - 1 - radius, radius, h - 1])
    for rounded, box in zip(corners, boxes):
        if not rounded:
            d.rectangle(box, fill=255)
    return m


# ----------------------------------------------------------------- glyphs
# Glyphs are drawn into an "L" mask on a 16 x 16 unit design square; the
# caller maps that square onto any box.

class Pen:
    def __init__(self, mask, box):
        self.d = ImageDraw.Draw(mask)
        x0, y0, x1, y1 = box
        self.x0, self.y0 = x0, y0
        self.u = min(x1 - x0, y1 - y0) / 16.0
        # centre the square in a wider box
        self.x0 += ((x1 - x0) - 16 * self.u) / 2
        self.y0 += ((y1 - y0) - 16 * self.u) / 2

    def p(self, x, y):
        return (self.x0 + x * self.u, self.y0 + y * self.u)

    def pts(self, seq):
        return [self.p(x, y) for x, y in seq]

    def w(self, width):
        return max(1, int(round(width * self.u)))

    def line(self, seq, width=1.4, ink=255):
        self.d.line(self.pts(seq), fill=ink, width=self.w(width), joint="curve")

    def poly(self, seq, ink=255):
        self.d.polygon(self.pts(seq), fill=ink)

    def rect(self, x0, y0, x1, y1, ink=255, outline=None, width=1.3):
        a, b = self.p(x0, y0), self.p(x1, y1)
        if outline is None:
            self.d.rectangle([a, b], fill=ink)
        else:
            self.d.rectangle([a, b], outline=outline, width=self.w(width))

    def ellipse(self, x0, y0, x1, y1, ink=255, outline=None, width=1.3):
        a, b = self.p(x0, y0), self.p(x1, y1)
        if outline is None:
            self.d.ellipse([a, b], fill=ink)
        else:
            self.d.ellipse([a, b], outline=outline, width=self.w(width))

    def arc(self, cx, cy, r, start, end, width=1.3):
        a, b = self.p(cx - r, cy - r), self.p(cx + r, cy + r)
        self.d.arc([a, b], start, end, fill=255, width=self.w(width))

    def text(self, s, size, bold=True):
        f = font(int(size * self.u), bold=bold)
        cx, cy = self.p(8, 8.4)
        self.d.text((cx, cy), s, font=f, fill=255, anchor="mm")


def g_speaker(p):
    p.poly([(1.5, 6), (4.5, 6), (8.5, 2.5), (8.5, 13.5), (4.5, 10), (1.5, 10)])


def g_sound(p, waves=2):
    g_speaker(p)
    for i in range(waves):
        p.arc(8.5, 8, 3.2 + 2.8 * i, -50, 50, width=1.4)


def g_sound_off(p):
    g_speaker(p)
    p.line([(10.5, 5.5), (15, 10.5)], width=1.6)
    p.line([(10.5, 10.5), (15, 5.5)], width=1.6)


def g_fullscreen(p):
    for sx, sy in ((0, 0), (1, 0), (0, 1), (1, 1)):
        def m(x, y):
            return (16 - x if sx else x, 16 - y if sy else y)
        p.line([m(2, 6.5), m(2, 2), m(6.5, 2)], width=1.6)
        p.line([m(2.6, 2.6), m(6, 6)], width=1.4)


def g_tour(p):
    p.ellipse(1.2, 1.2, 14.8, 14.8, outline=255, width=1.4)
    p.poly([(6.2, 4.6), (6.2, 11.4), (11.6, 8)])


def g_help(p):
    p.text("?", 14)


def g_magnifier(p, plus):
    p.ellipse(1.5, 1.5, 11, 11, outline=255, width=1.6)
    p.line([(9.6, 9.6), (14.5, 14.5)], width=2.6)
    p.line([(3.8, 6.25), (8.7, 6.25)], width=1.4)
    if plus:
        p.line([(6.25, 3.8), (6.25, 8.7)], width=1.4)


def g_left(p):
    p.poly([(11, 3), (11, 13), (4, 8)])


def g_right(p):
    p.poly([(5, 3), (5, 13), (12, 8)])


def g_stop(p):
    p.rect(4, 4, 12, 12)


def g_envelope(p):
    p.rect(1.5, 3.5, 14.5, 12.5, outline=255, width=1.3)
    p.line([(1.8, 3.8), (8, 9), (14.2, 3.8)], width=1.3)


def g_plan(p):
    p.rect(1.5, 1.5, 14.5, 14.5, outline=255, width=1.5)
    p.line([(1.5, 8), (7.5, 8)], width=1.3)
    p.line([(8, 1.5), (8, 5)], width=1.3)
    p.line([(8, 10), (8, 14.5)], width=1.3)
    p.line([(10.5, 8), (14.5, 8)], width=1.3)


def g_film(p):
    p.rect(2, 2.5, 14, 13.5)
    for y in (3.5, 6.2, 8.9, 11.6):
        p.rect(2.8, y, 4.0, y + 1.1, ink=0)
        p.rect(12.0, y, 13.2, y + 1.1, ink=0)
    p.rect(5.2, 3.6, 10.8, 7.6, ink=0)
    p.rect(5.2, 8.4, 10.8, 12.4, ink=0)


def g_photo(p):
    p.rect(1.3, 3, 14.7, 13, outline=255, width=1.3)
    p.poly([(2.6, 11.8), (6.5, 7), (9, 9.6), (10.8, 8), (13.4, 11.8)])
    p.ellipse(10, 4.6, 12.4, 7)


def g_thumbnails(p):
    # a strip of small pictures: the thumbnails frame
    for x in (1.5, 9):
        for y in (2.5, 9):
            p.rect(x, y, x + 5.5, y + 4.5)


def g_print(p):
    p.rect(4.5, 1.5, 11.5, 5)
    p.rect(1.5, 5.8, 14.5, 11.5)
    p.rect(3.8, 9, 12.2, 15, ink=0)
    p.rect(4.6, 9.8, 11.4, 14.2, outline=255, width=1.0)
    p.line([(6, 12), (10, 12)], width=0.9)


def g_cube(p):
    top, rt, rb = (8, 1.5), (14, 4.8), (14, 11.2)
    bot, lb, lt = (8, 14.5), (2, 11.2), (2, 4.8)
    p.line([top, rt, rb, bot, lb, lt, top], width=1.3)
    p.line([lt, (8, 8), rt], width=1.3)
    p.line([(8, 8), bot], width=1.3)


def g_pano(p):
    p.rect(0.6, 4.5, 15.4, 11.5, outline=255, width=1.2)
    p.poly([(1.6, 10.6), (5, 7.4), (7.8, 9.4), (11, 6.6), (14.4, 10.6)])


def g_video(p):
    p.rect(1.2, 4.8, 10.2, 11.6)
    p.poly([(10.2, 8.2), (14.8, 5.2), (14.8, 11.2)])


GLYPHS = {
    "sound": g_sound, "sound_off": g_sound_off, "fullscreen": g_fullscreen,
    "guidedtour": g_tour, "help": g_help,
    "zoomin": lambda p: g_magnifier(p, True),
    "zoomout": lambda p: g_magnifier(p, False),
    "left": g_left, "stop": g_stop, "right": g_right,
    "email": g_envelope, "floorplan": g_plan, "movie": g_film,
    "pictures": g_photo, "print": g_print, "thumbnails": g_thumbnails,
    "2d": g_photo, "3dphoto": g_cube, "pano": g_pano, "video": g_video,
    "plan": g_plan,
}


def glyph_layer(size, box, draw, colour):
    """RGBA layer of the given size with a glyph drawn in box (SS pixels)."""
    mask = Image.new("L", size, 0)
    draw(Pen(mask, box))
    layer = Image.new("RGBA", size, colour)
    layer.putalpha(mask)
    return layer


# ---------------------------------------------------------- button themes

class BlackGlass:
    name = "black_glass"
    glyph = hexrgb("f4f4f4")
    glyph_on = hexrgb("ffc846")
    text = hexrgb("e6e6e6")
    text_on = hexrgb("ffc846")
    marker = hexrgb("1a1a1a")

    def bar(self, size, lit=False):
        if lit:
            stops = [(0, hexrgb("5f646b")), (0.5, hexrgb("2e3238")),
                     (0.5001, hexrgb("0a0f18")), (1, hexrgb("1d3354"))]
        else:
            stops = [(0, hexrgb("4c4c4c")), (0.5, hexrgb("262626")),
                     (0.5001, hexrgb("080808")), (1, hexrgb("1c1c1c"))]
        img = vgradient(size, stops)
        d = ImageDraw.Draw(img)
        w, h = size
        d.rectangle([0, 0, w, SS - 1], fill=hexrgb("8ab4e8" if lit else "6c6c6c"))
        d.rectangle([0, h - SS, w, h], fill=hexrgb("000000"))
        return img

    def separator(self, img):
        d = ImageDraw.Draw(img)
        h = img.size[1]
        d.rectangle([0, SS, SS - 1, h - SS - 1], fill=hexrgb("3a3a3a"))
        d.rectangle([img.size[0] - SS, SS, img.size[0] - 1, h - SS - 1], fill=hexrgb("050505"))

    def display(self, img):
        """Dark inset panel for the tool description."""
        d = ImageDraw.Draw(img)
        w, h = img.size
        d.rounded_rectangle([2 * SS, 3 * SS, w - 2 * SS - 1, h - 3 * SS - 1], radius=2 * SS,
                            fill=hexrgb("0b0d10"), outline=hexrgb("3d4046"), width=SS)


class SteelBlue:
    name = "steel_blue"
    glyph = hexrgb("e3edf7")
    glyph_on = hexrgb("ffffff")
    text = hexrgb("e3edf7")
    text_on = hexrgb("ffffff")
    marker = hexrgb("2d5a85")

    def bar(self, size, lit=False):
        if lit:
            stops = [(0, hexrgb("4a86bf")), (1, hexrgb("2f6395"))]
        else:
            stops = [(0, hexrgb("33638f")), (1, hexrgb("244b70"))]
        img = vgradient(size, stops)
        d = ImageDraw.Draw(img)
        w, h = size
        line = hexrgb("ffffff" if lit else "8fb6db")
        d.rectangle([0, 0, w, SS - 1], fill=line)
        d.rectangle([0, h - SS, w, h], fill=line)
        return img

    def separator(self, img):
        d = ImageDraw.Draw(img)
        h = img.size[1]
        d.rectangle([img.size[0] - SS, 3 * SS, img.size[0] - 1, h - 3 * SS - 1], fill=hexrgb("8fb6db"))

    def display(self, img):
        d = ImageDraw.Draw(img)
        w, h = img.size
        d.rectangle([2 * SS, 3 * SS, w - 2 * SS - 1, h - 3 * SS - 1],
                    fill=hexrgb("1b3a58"), outline=hexrgb("8fb6db"), width=SS)


TOOLBAR = ["sound", "fullscreen", "guidedtour", "help", "zoomin", "zoomout", "left", "stop", "right"]
TOOLDESC = {
    "blank": "", "resumesound": "Sound", "zoomout": "Zoom Out", "zoomin": "Zoom In",
    "help": "Help", "left": "Pan Left", "stop": "Stop", "right": "Pan Right",
    "fullscreen": "Full Screen", "guidedtour": "Guided Tour",
}
FUNCTIONS = {"email": "Email", "floorplan": "Plan", "movie": "Movie", "pictures": "Pictures", "print": "Print",
             "thumbnails": "Thumbs"}
THUMB_ICONS = ["2d", "3dphoto", "pano", "video", "plan"]
PLAN_MARKERS = {"floorplan": ("plan", "6b8f3a"), "panorama": ("pano", "2c7fb8"),
                "animated_seq": ("video", "c0392b"), "3dobject": ("3dphoto", "8e44ad"),
                "still": ("2d", "d68910")}


def toolbar_button(theme, glyph, lit, w=32, h=18, waves=None):
    size = (w * SS, h * SS)
    img = theme.bar(size, lit)
    theme.separator(img)
    gbox = (8 * SS, 2 * SS, 24 * SS, 16 * SS)
    draw = GLYPHS[glyph] if waves is None else (lambda p: g_sound(p, waves))
    img.alpha_composite(glyph_layer(size, gbox, draw, theme.glyph_on if lit else theme.glyph))
    return down(img, (w, h))


def label_image(theme, size_px, text, lit=False, glyph=None, rounded=True):
    """A labelled button (function buttons, tool descriptions)."""
    w, h = size_px
    size = (w * SS, h * SS)
    img = theme.bar(size, lit)
    if glyph:
        img.alpha_composite(glyph_layer(size, (3 * SS, 2 * SS, 17 * SS, 16 * SS),
                                        GLYPHS[glyph], theme.glyph_on if lit else theme.glyph))
    if rounded:
        img.putalpha(rounded_mask(size, 4 * SS))
    small = down(img, (w, h))
    if text:
        d = ImageDraw.Draw(small)
        x = 19 if glyph else w / 2
        d.text((x, h / 2 + 0.5), text, font=font(9, bold=True), anchor="lm" if glyph else "mm",
               fill=theme.text_on if lit else theme.text)
    return small


def make_library(theme):
    out = os.path.join(BUTTONS, theme.name)
    os.makedirs(out, exist_ok=True)

    def save(img, name):
        save_gif(img, os.path.join(out, name))

    # viewer toolbar: end caps, cell background, description panel, buttons
    for side in ("left", "right"):
        size = (5 * SS, 18 * SS)
        img = theme.bar(size)
        corners = (True, False, False, True) if side == "left" else (False, True, True, False)
        img.putalpha(rounded_mask((10 * SS, 18 * SS), 4 * SS, corners).crop(
            (0, 0, 5 * SS, 18 * SS) if side == "left" else (5 * SS, 0, 10 * SS, 18 * SS)))
        save(down(img, (5, 18)), "framebottom%s_viewer.gif" % side)
    save(down(theme.bar((8 * SS, 18 * SS)), (8, 18)), "button_background.gif")
    for key, text in TOOLDESC.items():
        size = (76 * SS, 18 * SS)
        img = theme.bar(size)
        theme.display(img)
        img = down(img, (76, 18))
        if text:
            ImageDraw.Draw(img).text((38, 9.5), text, font=font(9, bold=True), anchor="mm",
                                     fill=hexrgb("9fd0ff"))
        save(img, "tooldesc_%s.gif" % key)
    for name in TOOLBAR:
        save(toolbar_button(theme, name, False), "button_%s.gif" % name)
        save(toolbar_button(theme, name, True), "button_%s_on.gif" % name)
    save(toolbar_button(theme, "sound_off", False), "button_sound_off.gif")
    save(toolbar_button(theme, "sound_off", True), "button_sound_off_on.gif")
    # the playing state: waves that grow, as a small animation
    for lit, suffix in ((False, ""), (True, "_on")):
        frames = [toolbar_button(theme, "sound", lit, waves=n) for n in (0, 1, 2)]
        save_animated_gif(frames, os.path.join(out, "button_sound_ani2%s.gif" % suffix), 260)

    # page-link button: caps and a middle tile that repeats across
    for part, width in (("left", 10), ("middle", 8), ("right", 10)):
        size = (width * SS, 22 * SS)
        img = theme.bar(size)
        if part != "middle":
            corners = (True, False, False, True) if part == "left" else (False, True, True, False)
            full = rounded_mask((2 * width * SS, 22 * SS), 6 * SS, corners)
            img.putalpha(full.crop((0, 0, width * SS, 22 * SS)) if part == "left"
                         else full.crop((width * SS, 0, 2 * width * SS, 22 * SS)))
        save(down(img, (width, 22)), "blank_button_%s.gif" % part)

    # function buttons
    for key, text in FUNCTIONS.items():
        save(label_image(theme, (66, 18), text, False, key), "e_%s.gif" % key)
        save(label_image(theme, (66, 18), text, True, key), "e_%s_on.gif" % key)

    # thumbnail type icons: small rounded tiles
    for key in THUMB_ICONS:
        for lit, suffix in ((False, ""), (True, "_on")):
            size = (16 * SS, 16 * SS)
            img = theme.bar(size, lit)
            img.alpha_composite(glyph_layer(size, (2 * SS, 2 * SS, 14 * SS, 14 * SS), GLYPHS[key],
                                            theme.glyph_on if lit else theme.glyph))
            img.putalpha(rounded_mask(size, 3 * SS))
            save(down(img, (16, 16)), "icon_%s%s.gif" % (key, suffix))

    # floor-plan markers: round pins, one colour per media type
    for key, (glyph, colour) in PLAN_MARKERS.items():
        size = (16 * SS, 16 * SS)
        img = Image.new("RGBA", size, (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.ellipse([0, 0, size[0] - 1, size[1] - 1], fill=hexrgb("ffffff"))
        d.ellipse([SS, SS, size[0] - SS - 1, size[1] - SS - 1], fill=hexrgb(colour))
        img.alpha_composite(glyph_layer(size, (4 * SS, 4 * SS, 12 * SS, 12 * SS), GLYPHS[glyph],
                                        hexrgb("ffffff")))
        save(down(img, (16, 16)), "icon_floorplan_%s.gif" % key)

    write_silent_mp3(os.path.join(out, "clip1.mp3"))


def write_silent_mp3(path, frames=12):
    """Hot-spot sound placeholder: a short run of silent MPEG-1 Layer III
    frames (128 kbit/s, 44.1 kHz, mono).  All-zero side information and main
    data decode to silence in every player."""
    header = bytes([0xFF, 0xFB, 0x90, 0xC4])
    frame = header + bytes(417 - len(header))
    with open(path, "wb") as f:
        f.write(frame * frames)


# ------------------------------------------------------- editor page images

def make_grids():
    """Transparent tiles with lines only, so the page colour shows through.
    Minor lines every 10 px are dotted, every fifth line is solid."""
    for name, colour in (("grid.gif", "a7afb9"), ("gridWhite.gif", "ffffff"), ("gridBlack.gif", "000000")):
        img = Image.new("RGBA", (50, 50), (0, 0, 0, 0))
        px = img.load()
        c = hexrgb(colour)
        for i in range(50):
            for k in range(0, 50, 10):
                if k == 0 or i % 2 == 0:
                    px[k, i] = c
                    px[i, k] = c
        save_gif(img, os.path.join(IMAGES, name))


def make_handles():
    """Edit-outline handles.  The scale handles are 15 px square, so with the
    page placing them 7 px up and left of an edge point their centre pixel
    lies on the outline."""
    ink, paper = hexrgb("1f5fa8"), hexrgb("ffffff")

    def handle(size, draw):
        big = (size * SS, size * SS)
        img = Image.new("RGBA", big, (0, 0, 0, 0))
        ImageDraw.Draw(img).rectangle([0, 0, big[0] - 1, big[1] - 1], fill=paper, outline=ink, width=SS)
        img.alpha_composite(glyph_layer(big, (2 * SS, 2 * SS, big[0] - 2 * SS, big[1] - 2 * SS), draw, ink))
        return down(img, (size, size))

    def move(p):
        p.line([(8, 1.5), (8, 14.5)], width=1.6)
        p.line([(1.5, 8), (14.5, 8)], width=1.6)
        for a in ((8, 0.5, 5, 4.5, 11, 4.5), (8, 15.5, 5, 11.5, 11, 11.5),
                  (0.5, 8, 4.5, 5, 4.5, 11), (15.5, 8, 11.5, 5, 11.5, 11)):
            p.poly([(a[0], a[1]), (a[2], a[3]), (a[4], a[5])])

    def scale_y(p):
        p.line([(8, 3), (8, 13)], width=1.8)
        p.poly([(8, 0.5), (3.5, 5.5), (12.5, 5.5)])
        p.poly([(8, 15.5), (3.5, 10.5), (12.5, 10.5)])

    def scale_x(p):
        p.line([(3, 8), (13, 8)], width=1.8)
        p.poly([(0.5, 8), (5.5, 3.5), (5.5, 12.5)])
        p.poly([(15.5, 8), (10.5, 3.5), (10.5, 12.5)])

    save_gif(handle(13, move), os.path.join(IMAGES, "ico_move.gif"))
    save_gif(handle(15, scale_y), os.path.join(IMAGES, "ico_scaley.gif"))
    save_gif(handle(15, scale_x), os.path.join(IMAGES, "ico_scalex.gif"))


# ------------------------------------------------------------ dummy images

def ridge(width, base, rough, seed):
    rnd = random.Random(seed)
    n = 129
    pts = [0.0] * n
    pts[0], pts[-1] = rnd.uniform(-1, 1), rnd.uniform(-1, 1)
    step, scale = n - 1, 1.0
    while step > 1:
        half = step // 2
        for i in range(half, n, step):
            pts[i] = (pts[i - half] + pts[i + half]) / 2 + rnd.uniform(-scale, scale)
        step, scale = half, scale * 0.55
    return [(x * width / (n - 1), base - pts[i] * rough) for i, x in enumerate(range(n))]


def make_panorama():
    """Sample still for the viewer: a lake among hills at dusk."""
    w, h = 552, 288
    W, H = w * 2, h * 2
    horizon = int(H * 0.62)
    img = vgradient((W, H), [(0, hexrgb("4f7fb3")), (0.45, hexrgb("a9c6df")),
                             (0.62, hexrgb("f3d9b1")), (0.6201, hexrgb("7a8fa3")),
                             (1, hexrgb("2f4458"))])
    d = ImageDraw.Draw(img)
    # low sun and its glow
    sun = (int(W * 0.68), horizon - 125)
    glow = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    ImageDraw.Draw(glow).ellipse([sun[0] - 150, sun[1] - 110, sun[0] + 150, sun[1] + 110],
                                 fill=(255, 226, 170, 120))
    img.alpha_composite(glow.filter(ImageFilter.GaussianBlur(50)))
    d.ellipse([sun[0] - 18, sun[1] - 18, sun[0] + 18, sun[1] + 18], fill=hexrgb("fff3d6"))
    # three ranges of hills, nearer ones darker
    for seed, base, rough, colour in ((3, horizon - 80, 95, "8499b0"),
                                      (7, horizon - 36, 60, "5b7087"),
                                      (11, horizon - 6, 30, "34475a")):
        line = ridge(W, base, rough, seed)
        d.polygon(line + [(W, horizon), (0, horizon)], fill=hexrgb(colour))
    # the lake: a blurred, darkened mirror of the scene above
    above = img.crop((0, horizon - (H - horizon), W, horizon)).transpose(Image.Transpose.FLIP_TOP_BOTTOM)
    above = above.filter(ImageFilter.GaussianBlur(3))
    shade = Image.new("RGBA", above.size, (20, 40, 60, 90))
    above.alpha_composite(shade)
    img.paste(above, (0, horizon))
    rnd = random.Random(5)
    for _ in range(140):
        y = rnd.randint(horizon + 4, H - 2)
        x = rnd.randint(0, W)
        ln = rnd.randint(10, 60) * (y - horizon) / (H - horizon) + 6
        d.line([(x, y), (x + ln, y)], fill=(235, 240, 245, 70), width=1)
    # a jetty reaching into the water
    d.polygon([(int(W * 0.12), H), (int(W * 0.30), horizon + 60), (int(W * 0.33), horizon + 60),
               (int(W * 0.22), H)], fill=hexrgb("3b2f28"))
    for i in range(6):
        t = i / 6
        x = int(W * (0.14 + 0.17 * t))
        y = int(H - t * (H - horizon - 60))
        d.rectangle([x, y - 3, x + 4, y + 22 - 14 * t], fill=hexrgb("2a211c"))
    still = down(img, (w, h))
    save_jpg(still, os.path.join(DUMMY, "image.jpg"), 80)
    # thumbnail: a 4:3 cut from the middle
    cut_w = int(h * 4 / 3)
    x0 = (w - cut_w) // 2 + 60
    save_jpg(down(still.crop((x0, 0, x0 + cut_w, h)), (80, 60)), os.path.join(DUMMY, "image_thumb.jpg"), 85)
    return still


def draw_plan(size_px):
    """A small flat: living room, kitchen, bedroom, bath, hall."""
    w, h = size_px
    k = 4
    img = Image.new("RGBA", (w * k, h * k), hexrgb("ffffff"))
    d = ImageDraw.Draw(img)
    ox, oy = 6 * k, 6 * k
    iw, ih = (w - 12) * k, (h - 12) * k

    def X(fx):
        return ox + fx * iw

    def Y(fy):
        return oy + fy * ih
    d.rectangle([X(0.58), Y(0), X(1), Y(0.45)], fill=hexrgb("f1ebe1"))      # kitchen floor
    d.rectangle([X(0.58), Y(0.62), X(1), Y(1)], fill=hexrgb("e2eef5"))      # bath floor
    wall = dict(fill=hexrgb("2b2f35"), width=int(2.5 * k))
    d.rectangle([X(0), Y(0), X(1), Y(1)], outline=hexrgb("2b2f35"), width=int(3 * k))
    d.line([(X(0.58), Y(0)), (X(0.58), Y(0.25))], **wall)
    d.line([(X(0.58), Y(0.38)), (X(0.58), Y(0.45))], **wall)
    d.line([(X(0), Y(0.62)), (X(0.2), Y(0.62))], **wall)
    d.line([(X(0.32), Y(0.62)), (X(0.58), Y(0.62))], **wall)
    d.line([(X(0.58), Y(0.45)), (X(0.72), Y(0.45))], **wall)
    d.line([(X(0.84), Y(0.45)), (X(1), Y(0.45))], **wall)
    d.line([(X(0.58), Y(0.62)), (X(0.58), Y(1))], **wall)
    d.line([(X(0.58), Y(0.62)), (X(0.66), Y(0.62))], **wall)
    d.line([(X(0.78), Y(0.62)), (X(1), Y(0.62))], **wall)
    # door swings
    thin = dict(fill=hexrgb("8a939e"), width=k)
    r = 0.12 * iw
    d.arc([X(0.2) - 0, Y(0.62) - r, X(0.2) + 2 * r, Y(0.62) + r], 180, 270, **thin)
    d.arc([X(0.66) - 0, Y(0.62) - r, X(0.66) + 2 * r, Y(0.62) + r], 180, 270, **thin)
    # windows: light gaps in the outer wall
    for fx0, fx1 in ((0.1, 0.4), (0.68, 0.9)):
        d.line([(X(fx0), Y(0)), (X(fx1), Y(0))], fill=hexrgb("9cc7e6"), width=int(2 * k))
    small = down(img, (w, h))
    sd = ImageDraw.Draw(small)
    f = font(8)
    for text, fx, fy in (("Living", 0.29, 0.3), ("Kitchen", 0.79, 0.22),
                         ("Bedroom", 0.29, 0.83), ("Bath", 0.79, 0.83)):
        sd.text((6 + fx * (w - 12), 6 + fy * (h - 12)), text, font=f, anchor="mm", fill=hexrgb("59616b"))
    return small


def make_plans():
    save_gif(draw_plan((168, 118)), os.path.join(DUMMY, "image_plan.gif"))
    thumb = Image.new("RGBA", (80, 60), hexrgb("ffffff"))
    thumb.paste(down(draw_plan((168, 118)), (80, 56)), (0, 2))
    save_gif(thumb, os.path.join(DUMMY, "image_thumb_plan.gif"))


def make_menu_bar():
    """Drop-down menu bar, 22 px high: caps 52 and 18 px, a tiling middle."""
    def bar(width):
        return vgradient((width * SS, 22 * SS), [(0, hexrgb("4a5565")), (0.5, hexrgb("333c48")),
                                                  (0.5001, hexrgb("262d37")), (1, hexrgb("313a46"))])
    left = bar(52)
    left.putalpha(rounded_mask((104 * SS, 22 * SS), 5 * SS, (True, False, False, True)).crop((0, 0, 52 * SS, 22 * SS)))
    left = down(left, (52, 22))
    d = ImageDraw.Draw(left)
    for y in (7, 10, 13):
        d.line([(6, y), (12, y)], fill=hexrgb("dfe6ee"), width=1)
    d.text((16, 11.5), "Menu", font=font(9, bold=True), anchor="lm", fill=hexrgb("f2f5f8"))
    d.line([(51, 4), (51, 18)], fill=hexrgb("596577"))
    save_gif(left, os.path.join(DUMMY, "menu_left.gif"))
    save_gif(down(bar(8), (8, 22)), os.path.join(DUMMY, "menu_mid.gif"))
    right = bar(18)
    right.putalpha(rounded_mask((36 * SS, 22 * SS), 5 * SS, (False, True, True, False)).crop((18 * SS, 0, 36 * SS, 22 * SS)))
    right.alpha_composite(glyph_layer(right.size, (3 * SS, 5 * SS, 13 * SS, 17 * SS),
                                      lambda p: p.poly([(3, 5.5), (13, 5.5), (8, 11.5)]), hexrgb("dfe6ee")))
    save_gif(down(right, (18, 22)), os.path.join(DUMMY, "menu_right.gif"))


def make_logos():
    """Two invented marks: a client (an estate agent, a roof over a door)
    and a portal (a lens over a horizon).  Neither is a real brand."""
    size = (56 * SS, 56 * SS)
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, size[0] - 1, size[1] - 1], radius=10 * SS, fill=hexrgb("1f7a6d"))
    s = SS
    d.polygon([(10 * s, 28 * s), (28 * s, 11 * s), (46 * s, 28 * s), (41 * s, 28 * s),
               (28 * s, 16 * s), (15 * s, 28 * s)], fill=hexrgb("ffffff"))
    d.rectangle([17 * s, 27 * s, 39 * s, 44 * s], outline=hexrgb("ffffff"), width=3 * s)
    d.rectangle([25 * s, 33 * s, 31 * s, 44 * s], fill=hexrgb("f3c75f"))
    save_gif(down(img, (56, 56)), os.path.join(DUMMY, "client_logo.gif"))

    size = (32 * SS, 32 * SS)
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([0, 0, size[0] - 1, size[1] - 1], fill=hexrgb("e4752b"))
    d.ellipse([5 * s, 5 * s, 27 * s, 27 * s], fill=hexrgb("ffffff"))
    d.pieslice([5 * s, 5 * s, 27 * s, 27 * s], 0, 180, fill=hexrgb("2c4a66"))
    d.polygon([(6 * s, 16 * s), (12 * s, 11 * s), (16 * s, 14 * s), (21 * s, 9 * s), (26 * s, 16 * s)],
              fill=hexrgb("2c4a66"))
    d.ellipse([18 * s, 7 * s, 22 * s, 11 * s], fill=hexrgb("f3c75f"))
    save_gif(down(img, (32, 32)), os.path.join(DUMMY, "logo.gif"))


# ----------------------------------------------------------- the projects
# One table describes the default layout; it writes default.tpr and draws
# the template preview thumbnail, so both always agree.

SANS = "Arial, Helvetica, sans-serif"
VERDANA = "Verdana, Arial, Helvetica, sans-serif"
SERIF = 'Georgia, "Times New Roman", Times, serif'

CATALOGUE = [
    "Main Heading Text", "General Text", "Sub Heading Text", "Client Branding",
    "Portal Branding", "Functions Buttons", "Action Buttons", "Viewer Frame",
    "Thumbnails Frame", "External Links", "View Controls Frame", "Detailed Image Text",
    "Help Frame", "Email Frame", "Floorplan", "Viewer", "Drop Down Menu",
] + ["User Defined Frame %d" % i for i in range(1, 9)]


def frame(family, color, size, weight, style, align, deco, left, top, height, width,
          border="", border_color="", bg="", visibility="visible", padding="", z=2):
    return dict(family=family, color=color, size=size, weight=weight, style=style, align=align,
                deco=deco, left=left, top=top, height=height, width=width, border=border,
                border_color=border_color, bg=bg, visibility=visibility, padding=padding, z=z)


def default_layout(dark=False):
    """(page, frames): the default 800 x 600 page.  Boxes are content boxes;
    padding and border are drawn outside them."""
    ink = "#e8ecf1" if dark else "#1d2733"
    body_ink = "#c9d1da" if dark else "#3a4350"
    muted = "#8c98a6" if dark else "#5b6673"
    panel = "#262b33" if dark else "#ffffff"
    panel2 = "#2c323b" if dark else "#f7f8fa"
    rule = "#3a424d" if dark else "#c9cfd6"
    link = "#7fb2ef" if dark else "#2a5db0"
    page = dict(family=SANS, color=body_ink, size=12, weight="normal", style="normal", align="",
                deco="", left="", top="", height=600, width=800, border="", border_color="",
                bg="#1b1e23" if dark else "#e4e7eb", visibility="", padding=0, z="")
    f = {
        "Main Heading Text": frame(SERIF, ink, 24, "bold", "normal", "left", "", 20, 8, 32, 560),
        "General Text": frame(VERDANA, body_ink, 11, "normal", "normal", "left", "", 596, 98, 132, 166,
                              border=1, border_color=rule, bg=panel, padding=8),
        "Sub Heading Text": frame(SANS, muted, 13, "normal", "italic", "left", "", 20, 42, 18, 560),
        "Client Branding": frame(SANS, muted, 10, "normal", "normal", "left", "", 596, 4, 60, 184),
        "Portal Branding": frame(SANS, muted, 9, "normal", "normal", "left", "", 596, 548, 36, 184),
        "Functions Buttons": frame(SANS, body_ink, 10, "normal", "normal", "left", "", 20, 550, 22, 336, z=3),
        "Action Buttons": frame(SANS, "#ffffff", 11, "bold", "normal", "left", "", 366, 550, 22, 120, z=3),
        "Viewer Frame": frame(SANS, "#2b3038", 9, "normal", "normal", "left", "", 20, 98, 318, 560,
                              bg="#15181c", z=1),
        "Thumbnails Frame": frame(SANS, body_ink, 10, "normal", "normal", "center", "", 20, 424, 114, 558,
                                  border=1, border_color=rule, bg=panel),
        "External Links": frame(SANS, link, 11, "normal", "normal", "right", "underline", 496, 552, 18, 84, z=3),
        "View Controls Frame": frame(SANS, body_ink, 10, "normal", "normal", "left", "", 24, 394, 18, 552, z=3),
        "Detailed Image Text": frame(VERDANA, body_ink, 10, "normal", "normal", "left", "", 596, 256, 110, 166,
                                     border=1, border_color=rule, bg=panel2, padding=8),
        "Help Frame": frame(SANS, ink, 11, "normal", "normal", "left", "", 168, 150, 150, 260,
                            border=1, border_color="#15181c", bg=panel, visibility="hidden", padding=10, z=10),
        "Email Frame": frame(SANS, ink, 11, "normal", "normal", "left", "", 196, 178, 150, 260,
                             border=1, border_color="#15181c", bg=panel, visibility="hidden", padding=10, z=11),
        "Floorplan": frame(SANS, body_ink, 10, "normal", "normal", "center", "", 596, 392, 138, 174,
                           border=1, border_color=rule, bg="#ffffff", padding=4),
        "Viewer": frame(SANS, "#ffffff", 12, "bold", "normal", "left", "", 24, 102, 288, 552, bg="#000000"),
        "Drop Down Menu": frame(SANS, "#ffffff", 11, "normal", "normal", "left", "", 20, 68, 22, 760, z=20),
    }
    for i in range(1, 9):
        f["User Defined Frame %d" % i] = frame(SANS, body_ink, 10, "normal", "normal", "left", "",
                                               20 + (i - 1) * 96, 588, 10, 88, visibility="hidden", z=1)
    return page, [(name, f[name]) for name in CATALOGUE]


def encode(text):
    """Project-file escaping: letters, digits and space stay; anything else is
    "%" and its Windows-1252 code in decimal, at least two digits."""
    out = []
    for ch in text:
        code = ch.encode("cp1252")[0]
        if ch == " " or "0" <= ch <= "9" or "A" <= ch <= "Z" or "a" <= ch <= "z":
            out.append(ch)
        else:
            out.append("%%%02d" % code)
    return "".join(out)


def px(v):
    return "" if v == "" else "%dpx" % v


def record(ident, r):
    fields = [encode(ident), encode(r["family"]), r["color"], px(r["size"]), r["weight"], r["style"],
              r["align"], r["deco"], px(r["left"]), px(r["top"]), px(r["height"]), px(r["width"]),
              px(r["border"]), r["border_color"], r["bg"], "", r["visibility"], px(r["padding"]),
              str(r["z"])]
    assert len(fields) == 19
    return ",".join(fields)


def write_project(path, buttons, dark=False):
    page, frames = default_layout(dark)
    lines = ["!Lumaform Template Editor 1.1", "!BEGIN", record("bodyId", page)]
    lines += [record("frame#" + name.replace(" ", "_"), r) for name, r in frames]
    lines += ["!BUTTONS:" + buttons, "!PAGESIZE:", "!END"]
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))


def make_preview(still):
    """thmb-template.jpg: the default page drawn small, 160 x 120."""
    k = 4
    page, frames = default_layout()
    img = Image.new("RGBA", (800 * k // 2, 600 * k // 2), hexrgb(page["bg"][1:]))
    d = ImageDraw.Draw(img)
    sc = k / 2  # page px -> drawing px (the drawing is 400 x 300 at k=4 ... scaled later)
    for name, r in sorted(frames, key=lambda nr: nr[1]["z"]):
        if r["visibility"] == "hidden":
            continue
        grow = (r["padding"] or 0) + (r["border"] or 0)
        x0, y0 = (r["left"] - grow) * sc, (r["top"] - grow) * sc
        x1, y1 = (r["left"] + r["width"] + grow) * sc, (r["top"] + r["height"] + grow) * sc
        if r["bg"]:
            d.rectangle([x0, y0, x1, y1], fill=hexrgb(r["bg"][1:]),
                        outline=hexrgb(r["border_color"][1:]) if r["border"] else None,
                        width=int(sc) if r["border"] else 0)
        if name == "Viewer":
            img.paste(down(still, (int(x1 - x0), int(y1 - y0))), (int(x0), int(y0)))
        elif name == "Drop Down Menu":
            d.rounded_rectangle([x0, y0, x1, y1], radius=3 * sc, fill=hexrgb("333c48"))
        elif name == "View Controls Frame":
            d.rectangle([x0, y0, x1, y1], fill=hexrgb("202020"))
        elif name in ("Functions Buttons",):
            for i in range(5):
                d.rounded_rectangle([x0 + i * 66 * sc, y0, x0 + (i * 66 + 63) * sc, y0 + 18 * sc],
                                    radius=3 * sc, fill=hexrgb("202020"))
        elif name == "Action Buttons":
            d.rounded_rectangle([x0, y0, x0 + 90 * sc, y0 + 22 * sc], radius=5 * sc, fill=hexrgb("202020"))
        elif name == "Thumbnails Frame":
            for i in range(5):
                tx = x0 + (6 + i * 90) * sc
                img.paste(down(still.crop((150, 0, 534, 288)), (int(80 * sc), int(60 * sc))),
                          (int(tx), int(y0 + 22 * sc)))
        elif name in ("Client Branding", "Portal Branding"):
            d.rounded_rectangle([x0, y0, x0 + (56 if name[0] == "C" else 32) * sc,
                                 y0 + (56 if name[0] == "C" else 32) * sc], radius=5 * sc,
                                fill=hexrgb("1f7a6d" if name[0] == "C" else "e4752b"))
        elif name in ("Main Heading Text", "Sub Heading Text", "General Text", "Detailed Image Text"):
            lh = r["size"] * 1.4 * sc
            y = y0 + (grow + 2) * sc
            rows = 1 if "Heading" in name else int((y1 - y0) / lh) - 1
            for i in range(rows):
                length = 0.45 if "Heading" in name else (0.9 if i % 4 != 3 else 0.55)
                d.rectangle([x0 + grow * sc + 2 * sc, y + i * lh,
                             x0 + grow * sc + (r["width"] * length) * sc, y + i * lh + r["size"] * 0.7 * sc],
                            fill=hexrgb(r["color"][1:], 170))
        elif name == "Floorplan":
            img.paste(down(draw_plan((168, 118)), (int(168 * sc), int(118 * sc))),
                      (int(x0 + 4 * sc), int(y0 + 4 * sc)))
    save_jpg(down(img, (160, 120)), os.path.join(IMAGES, "thmb-template.jpg"), 85)


def main():
    for folder in (IMAGES, DUMMY, BUTTONS):
        os.makedirs(folder, exist_ok=True)
    make_grids()
    make_handles()
    still = make_panorama()
    make_plans()
    make_menu_bar()
    make_logos()
    make_library(BlackGlass())
    make_library(SteelBlue())
    make_preview(still)
    os.makedirs(os.path.join(RES, "default"), exist_ok=True)
    os.makedirs(os.path.join(RES, "objects", "Template"), exist_ok=True)
    write_project(os.path.join(RES, "default", "default.tpr"), "black_glass")
    write_project(os.path.join(RES, "objects", "Template", "sample.tpr"), "black_glass")
    write_project(os.path.join(RES, "objects", "Template", "sample_dark.tpr"), "steel_blue", dark=True)


if __name__ == "__main__":
    main()
