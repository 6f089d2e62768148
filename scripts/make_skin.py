#!/usr/bin/env python3
"""Draws the demo skin: a folder tree of style sets (".ss"), skin pictures,
icons and "dialog_effects.cfg" that the installer reads as a skin folder
(installer/wizard/skin.h). Everything is drawn here from simple shapes with
4 x 4 supersampling; only the standard library is used.

    python3 scripts/make_skin.py [output folder]   (default tests/fixtures/demo_skin)
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel side


# ---------------------------------------------------------------- pictures

def png(path, w, h, px):
    """px: rows of (r, g, b, a) tuples."""
    raw = bytearray()
    for row in px:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def hexc(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def render(w, h, layers):
    """layers: list of (coverage(x, y) -> bool, colour(x, y) -> rgb, alpha 0..1),
    composited over transparency in order."""
    out = []
    for y in range(h):
        row = []
        for x in range(w):
            r = g = b = 0.0
            a = 0.0
            for inside, colour, alpha in layers:
                n = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            n += 1
                if not n:
                    continue
                la = alpha * n / (SS * SS)
                c = colour(x + 0.5, y + 0.5)
                na = la + a * (1 - la)
                if na > 0:
                    r = (c[0] * la + r * a * (1 - la)) / na
                    g = (c[1] * la + g * a * (1 - la)) / na
                    b = (c[2] * la + b * a * (1 - la)) / na
                a = na
            row.append((int(round(r)), int(round(g)), int(round(b)), int(round(a * 255))))
        out.append(row)
    return out


def rrect(x0, y0, x1, y1, rad):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + rad), x1 - rad)
        cy = min(max(y, y0 + rad), y1 - rad)
        return (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad
    return inside


def disc(cx, cy, rad):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def poly(points):
    def inside(x, y):
        c = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                c = not c
        return c
    return inside


def segment(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def union(*fs):
    return lambda x, y: any(f(x, y) for f in fs)


def minus(f, g):
    return lambda x, y: f(x, y) and not g(x, y)


def solid(c):
    return lambda x, y: c


def vgrad(c0, c1, y0, y1):
    return lambda x, y: mix(c0, c1, (y - y0) / max(1.0, y1 - y0))


def bevel(base, hi, lo, y0, y1):
    """A flat face with a light top edge and a darker bottom edge: it
    stretches without steps, unlike a gradient cut into nine pieces."""
    def colour(x, y):
        if y < y0 + 2.5:
            return mix(hi, base, (y - y0) / 2.5)
        if y > y1 - 2.5:
            return mix(base, lo, (y - (y1 - 2.5)) / 2.5)
        return base
    return colour


def nine(folder, name, size, corner, layers):
    """Draws a size x size picture and cuts it into the nine pieces of a
    skin frame: corners of corner pixels, one-pixel-wide edges and middle
    that the frame stretches."""
    px = render(size, size, layers)
    c, m = corner, size - corner
    cols = {"left": (0, c), "mid": (c, m), "right": (m, size)}
    rows = {"top": (0, c), "mid": (c, m), "bottom": (m, size)}
    for rn, (ry0, ry1) in rows.items():
        for cn, (cx0, cx1) in cols.items():
            piece = [row[cx0:cx1] for row in px[ry0:ry1]]
            png(os.path.join(folder, "%s_%s_%s.png" % (name, rn, cn)), cx1 - cx0, ry1 - ry0, piece)


def picture(folder, name, w, h, layers):
    png(os.path.join(folder, name + ".png"), w, h, render(w, h, layers))


# ---------------------------------------------------------------- palette

INK = hexc("1E293B")          # text on light faces
MUTED = hexc("64748B")
# Greyed text on the light fields: lighter than INK, still 6.9:1 on PANEL_LOW.
GREYED = hexc("475569")
PANEL = hexc("FFFFFF")
PANEL_LOW = hexc("F1F5F9")
LINE = hexc("CBD5E1")
ACCENT = hexc("2563EB")
ACCENT_HI = hexc("3B82F6")
ACCENT_LO = hexc("1D4ED8")
ACCENT_DEEP = hexc("1E40AF")
TEAL = hexc("0EA5A4")
TRACK = hexc("E2E8F0")
SLIDER = hexc("94A3B8")
SLIDER_HI = hexc("64748B")


def argb(c, a=255):
    return "#%02X%02X%02X%02X" % (a, c[0], c[1], c[2])


# ---------------------------------------------------------------- style sets

# Font sizes in pixels (-1 takes the screen's, 22): small enough that every
# caption fits the boxes the dialogs give it at the skin's gaps. Buttons keep
# the screen's font; their side gaps are narrow enough for the options page's
# "..." in its sixteenth of the row.
MENU_FONT = 15        # the folder chooser's location menu and its items
LIST_FONT = 15        # text windows, the chooser's entries and name field
HEADING_FONT = 18     # option headings, one grid row high
NARROW_FONT = 16      # the font slot of a narrow sans: the entry list's dates fit their column

FLAG_KEYS = {
    "ssf_draw_border": 0x1, "ssf_indent_border": 0x2, "ssf_outstanding_border": 0x4, "ssf_hfading": 0x8,
    "ssf_vfading": 0x10, "ssf_darkened_background": 0x20, "ssf_left_justify_text": 0x40,
    "ssf_right_justify_text": 0x80, "ssf_top_align_text": 0x100000, "ssf_bottom_align_text": 0x200000,
    "ssf_use_text_colour_for_outline": 0x100, "ssf_shadow_text": 0x200, "ssf_inset_text": 0x400,
    "ssf_chiseled_text": 0x800, "ssf_disabled": 0x1000, "ssf_icon_left": 0x2000, "ssf_icon_right": 0x4000,
    "ssf_icon_top": 0x8000, "ssf_icon_bottom": 0x10000, "ssf_icon_attach_to_text": 0x20000,
    "ssf_wrap_text": 0x40000, "ssf_dont_resize_image": 0x80000, "ssf_reflect_text": 0x400000,
}
EXT_KEYS = {
    "ssef_sb_horizontal": 0x200, "ssef_sb_with_buttons": 0x400, "ssef_grid_two_tone": 0x2000,
    "ssef_pb_position_text_on_bar": 0x400000, "ssef_dont_mask_click": 0x100,
}
COLOUR_KEYS = ["fg_colour", "bg_colour", "fading_colour", "highlight_colour", "highlight_text_colour",
               "active_colour", "active_text_colour", "shading_base_colour", "mouse_over_colour",
               "mouse_over_text_colour", "flashing_colour", "flashing_text_colour", "disabled_colour",
               "disabled_text_colour", "underline_colour"]
GAP_KEYS = ["border_left_gap", "border_right_gap", "border_top_gap", "border_bottom_gap", "cell_left_gap",
            "cell_right_gap", "cell_top_gap", "cell_bottom_gap", "x_spacing", "y_spacing",
            "scrollbar_button_width", "scrollbar_slider_width", "grid_scrollbar_width", "grid_two_tone_value"]


def style(folder, file, name, image="", shading_type=1, colours=None, flags=(), ext=(), font_y=-1, font_id=-1,
          gaps=(-1, -1, -1, -1, -1, -1, -1, -1, 1, 1, 15, 10, 15, 20)):
    colours = colours or {}
    lines = [("name", name), ("image_filename", image), ("image_path", "$HERE" if image else ""),
             ("shading_type", str(shading_type))]
    for key in COLOUR_KEYS:
        lines.append((key, colours.get(key, "#00000000")))
    lines += [("visible", "1"), ("shading_flags", "255"), ("font_id", str(font_id)), ("font_x_sz", str(font_y)),
              ("font_y_sz", str(font_y)), ("font_name", "")]
    lines += [(k, str(v)) for k, v in zip(GAP_KEYS, gaps)]
    lines += [(k, "1" if k in flags else "0") for k in FLAG_KEYS]
    lines += [(k, "1" if k in ext else "0") for k in EXT_KEYS]
    with open(os.path.join(folder, file), "w", newline="\r\n") as f:
        f.write("# Demo skin: %s\n" % name)
        for k, v in lines:
            f.write("%s\n\t%s\n" % (k, v))


def sub(root, name):
    path = os.path.join(root, name)
    os.makedirs(path, exist_ok=True)
    return path


# ---------------------------------------------------------------- the parts

def button_pictures(folder):
    s, c, r = 24, 8, 6
    face = rrect(0.5, 0.5, s - 0.5, s - 0.5, r)
    inner = rrect(1.5, 1.5, s - 1.5, s - 1.5, r - 1)
    states = {
        "up": (ACCENT_LO, ACCENT, hexc("60A5FA"), ACCENT_LO),
        "over": (ACCENT, ACCENT_HI, hexc("93C5FD"), ACCENT),
        "down": (ACCENT_DEEP, ACCENT_LO, ACCENT_DEEP, ACCENT_LO),
        "disabled": (hexc("94A3B8"), hexc("CBD5E1"), hexc("E2E8F0"), hexc("CBD5E1")),
    }
    for state, (edge, base, hi, lo) in states.items():
        nine(folder, "button_" + state, s, c,
             [(face, solid(edge), 1.0), (inner, bevel(base, hi, lo, 1.5, s - 1.5), 1.0)])


def panel_pictures(folder):
    s, c = 32, 12
    shadow = rrect(1, 2, s - 1, s, 9)
    face = rrect(0.5, 0.5, s - 1.5, s - 2.5, 8)
    inner = rrect(1.5, 1.5, s - 2.5, s - 3.5, 7)
    nine(folder, "panel", s, c, [(shadow, solid(hexc("0F172A")), 0.18), (face, solid(LINE), 1.0),
                                 (inner, bevel(PANEL, PANEL, PANEL_LOW, 1.5, s - 3.5), 1.0)])


def title_pictures(folder):
    s, c = 24, 8
    bar = union(rrect(0, 0, s, s + 8, 8))
    nine(folder, "titlebar", s, c, [(lambda x, y: bar(x, y) and y <= s, bevel(ACCENT, ACCENT_HI, ACCENT, 0, s), 1.0)])


def heading_pictures(folder):
    # The page heading: a light strip with an accent line along its bottom.
    s, c = 16, 4
    nine(folder, "heading", s, c, [(lambda x, y: True, solid(PANEL), 1.0),
                                   (lambda x, y: y >= s - 2, solid(ACCENT), 1.0)])


def check_pictures(folder):
    s = 18
    box = rrect(0.5, 0.5, s - 0.5, s - 0.5, 4)
    inner = rrect(1.5, 1.5, s - 1.5, s - 1.5, 3)
    tick = union(segment(4.5, 9.5, 7.5, 12.5, 2.4), segment(7.5, 12.5, 13.5, 5.5, 2.4))
    off = [(box, solid(SLIDER), 1.0), (inner, solid(PANEL), 1.0)]
    off_over = [(box, solid(ACCENT), 1.0), (inner, solid(mix(PANEL, ACCENT_HI, 0.14)), 1.0)]
    on = [(box, solid(ACCENT_LO), 1.0), (inner, vgrad(ACCENT_HI, ACCENT, 0, s), 1.0), (tick, solid(PANEL), 1.0)]
    on_over = [(box, solid(ACCENT_DEEP), 1.0), (inner, vgrad(mix(ACCENT_HI, PANEL, 0.3), ACCENT_HI, 0, s), 1.0),
               (tick, solid(PANEL), 1.0)]
    # The tick box is drawn indented: unchecked it shows its down picture,
    # checked its active ones; hovered or focused, its over pictures.
    for name, layers in (("check_up", off), ("check_over", off_over), ("check_down", off),
                         ("check_active_up", on), ("check_active_over", on_over), ("check_active_down", on)):
        picture(folder, name, s, s, layers)


def progress_pictures(folder):
    s, c = 16, 6
    track = rrect(0.5, 0.5, s - 0.5, s - 0.5, 6)
    inner = rrect(1.5, 1.5, s - 1.5, s - 1.5, 5)
    nine(folder, "progress_bg", s, c, [(track, solid(LINE), 1.0), (inner, solid(TRACK), 1.0)])
    nine(folder, "progress_empty", s, c, [(track, solid(LINE), 1.0), (inner, solid(TRACK), 1.0)])
    nine(folder, "progress_full", s, c,
         [(track, solid(ACCENT_LO), 1.0), (inner, bevel(mix(ACCENT, TEAL, 0.3), mix(ACCENT_HI, TEAL, 0.2), mix(ACCENT, TEAL, 0.3), 1.5, s - 1.5), 1.0)])


def scrollbar_pictures(folder):
    s, c = 12, 5
    track = rrect(0.5, 0.5, s - 0.5, s - 0.5, 5.5)
    thumb = rrect(2, 2, s - 2, s - 2, 4)
    nine(folder, "scroll_bar", s, c, [(track, solid(TRACK), 1.0)])
    nine(folder, "scroll_bar_over", s, c, [(track, solid(LINE), 1.0)])
    nine(folder, "scroll_slider_up", s, c, [(thumb, solid(SLIDER), 1.0)])
    nine(folder, "scroll_slider_over", s, c, [(thumb, solid(SLIDER_HI), 1.0)])
    nine(folder, "scroll_slider_down", s, c, [(thumb, solid(INK), 1.0)])


def icons(folder):
    n = 20
    white = solid(PANEL)

    def badge(colour, mark):
        return [(disc(10, 10, 9.5), solid(colour), 1.0), (mark, white, 1.0)]

    arrow_r = union(segment(5, 10, 14, 10, 2.6), segment(10, 5.5, 14.5, 10, 2.6), segment(10, 14.5, 14.5, 10, 2.6))
    arrow_l = union(segment(6, 10, 15, 10, 2.6), segment(10, 5.5, 5.5, 10, 2.6), segment(10, 14.5, 5.5, 10, 2.6))
    tick = union(segment(5.5, 10.5, 8.5, 13.5, 2.6), segment(8.5, 13.5, 14.5, 6.5, 2.6))
    cross = union(segment(6.5, 6.5, 13.5, 13.5, 2.6), segment(13.5, 6.5, 6.5, 13.5, 2.6))
    power = union(minus(ring(10, 10.5, 3.6, 5.6), poly([(10, 10.5), (5, 2), (15, 2)])), segment(10, 4, 10, 9.5, 2.2))
    info = union(disc(10, 6, 1.5), segment(10, 9, 10, 14.5, 2.6))
    flag = union(segment(6.5, 4.5, 6.5, 15.5, 2.0), poly([(7, 4.5), (14.5, 4.5), (12.5, 7.5), (14.5, 10.5), (7, 10.5)]))
    down = union(segment(10, 4.5, 10, 11.5, 2.6), segment(6.5, 8.5, 10, 12, 2.6), segment(13.5, 8.5, 10, 12, 2.6),
                 segment(5.5, 15, 14.5, 15, 2.0))
    green, red, blue, grey = hexc("16A34A"), hexc("DC2626"), ACCENT, hexc("475569")
    marks = {
        "forw_icon": badge(blue, arrow_r), "prev_icon": badge(blue, arrow_l), "yes_icon": badge(green, tick),
        "no_icon": badge(red, cross), "quit_icon": badge(grey, power), "about_icon": badge(blue, info),
        "finish_icon": badge(green, flag), "agree_icon": badge(green, tick), "disagree_icon": badge(red, cross),
        "install_icon": badge(hexc("0D9488"), down),
    }
    for name, layers in marks.items():
        picture(folder, name, n, n, layers)

    yellow, yellow_lo = hexc("FBBF24"), hexc("D97706")
    folder_back = rrect(1.5, 3.5, 18.5, 16.5, 2)
    folder_tab = rrect(1.5, 2.5, 8.5, 6, 1.5)
    folder_front = rrect(1.5, 6.5, 18.5, 16.5, 2)
    base_folder = [(union(folder_back, folder_tab), solid(yellow_lo), 1.0),
                   (folder_front, vgrad(hexc("FCD34D"), yellow, 6, 16), 1.0)]
    picture(folder, "folder", n, n, base_folder)
    picture(folder, "new_folder_icon", n, n, base_folder + [
        (disc(14.5, 13.5, 5), solid(green), 1.0),
        (union(segment(14.5, 11, 14.5, 16, 1.8), segment(12, 13.5, 17, 13.5, 1.8)), white, 1.0)])
    picture(folder, "parent_folder", n, n, base_folder + [
        (union(segment(10, 8.5, 10, 14.5, 2.2), segment(7, 11, 10, 8, 2.2), segment(13, 11, 10, 8, 2.2)),
         solid(hexc("92400E")), 1.0)])
    page = poly([(4.5, 1.5), (12.5, 1.5), (16.5, 5.5), (16.5, 18.5), (4.5, 18.5)])
    picture(folder, "file", n, n, [(page, solid(SLIDER), 1.0),
                                   (poly([(5.5, 2.5), (12, 2.5), (15.5, 6), (15.5, 17.5), (5.5, 17.5)]), white, 1.0),
                                   (poly([(12, 2), (12, 6), (16, 6)]), solid(LINE), 1.0),
                                   (union(segment(7.5, 9.5, 13.5, 9.5, 1), segment(7.5, 12, 13.5, 12, 1),
                                          segment(7.5, 14.5, 11.5, 14.5, 1)), solid(LINE), 1.0)])

    # Drives: one body, a coloured label per kind.
    kinds = {"disk": hexc("475569"), "disk-cdrom": hexc("7C3AED"), "disk-floppy": hexc("0891B2"),
             "disk-network": hexc("059669"), "disk-linux": hexc("EAB308"), "disk-unix": hexc("EA580C"),
             "disk-mac": hexc("64748B"), "disk-os2": hexc("2563EB"), "disk-dos": hexc("1F2937"),
             "disk-windows": hexc("0284C7")}
    for name, label in kinds.items():
        body = rrect(1.5, 5.5, 18.5, 15.5, 2.5)
        layers = [(body, solid(hexc("94A3B8")), 1.0), (rrect(2.5, 6.5, 17.5, 14.5, 1.5), vgrad(PANEL, TRACK, 6, 15), 1.0),
                  (rrect(3.5, 9, 10.5, 12.5, 1), solid(label), 1.0), (disc(15, 11, 1.3), solid(green), 1.0)]
        if name == "disk-cdrom":
            layers = [(disc(10, 10, 8.5), solid(hexc("A5B4FC")), 1.0), (ring(10, 10, 2.5, 8.5), vgrad(PANEL, hexc("C7D2FE"), 2, 18), 1.0),
                      (ring(10, 10, 2.5, 3.5), solid(label), 1.0)]
        elif name == "disk-network":
            layers += [(segment(10, 15.5, 10, 18.5, 1.5), solid(grey), 1.0), (segment(4, 18.5, 16, 18.5, 1.5), solid(grey), 1.0)]
        picture(folder, name, n, n, layers)


def background(folder, w=640, h=480):
    # A deep blue-to-teal wash with soft light circles, drawn directly (no
    # supersampling needed for smooth fields).
    top, bottom = hexc("0B1E4A"), hexc("0E6E78")
    lights = [(0.18, 0.22, 0.30, 0.10), (0.85, 0.15, 0.22, 0.08), (0.72, 0.82, 0.35, 0.09), (0.1, 0.9, 0.2, 0.06)]
    px = []
    for y in range(h):
        row = []
        for x in range(w):
            t = (0.65 * y / h + 0.35 * x / w)
            c = list(mix(top, bottom, t))
            for lx, ly, lr, strength in lights:
                d = math.hypot(x / w - lx, (y / h - ly) * h / w) / lr
                if d < 1:
                    k = strength * (1 - d * d) ** 2
                    c = [int(c[i] + (255 - c[i]) * k) for i in range(3)]
            # A faint diagonal sheen.
            s = 0.04 * max(0.0, 1 - abs((x / w) - (y / h) - 0.2) * 4)
            c = [min(255, int(c[i] + (255 - c[i]) * s)) for i in range(3)]
            row.append((c[0], c[1], c[2], 255))
        px.append(row)
    png(os.path.join(folder, "background.png"), w, h, px)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures",
                                                               "demo_skin")
    os.makedirs(root, exist_ok=True)
    white, ink = argb(PANEL), argb(INK)
    button = sub(root, "button")
    button_pictures(button)
    style(button, "button.ss", "demo button", "button", 1,
          {"fg_colour": white, "bg_colour": argb(ACCENT), "fading_colour": argb(ACCENT_LO),
           "highlight_colour": argb(ACCENT_DEEP), "highlight_text_colour": white, "active_colour": argb(ACCENT_LO),
           "active_text_colour": white, "mouse_over_colour": argb(ACCENT_HI), "mouse_over_text_colour": white,
           "disabled_colour": argb(LINE), "disabled_text_colour": argb(MUTED)},
          flags=("ssf_icon_left", "ssf_icon_attach_to_text"), gaps=(5, 5, 5, 5, 0, 0, 0, 0, 6, 1, 15, 10, 15, 20))
    style(button, "button_hints.ss", "demo hint", "", 2,
          {"fg_colour": argb(PANEL), "bg_colour": argb(INK, 0xE8), "fading_colour": argb(INK),
           "highlight_colour": "#00000000", "highlight_text_colour": "#00000000", "active_colour": "#00000000"},
          flags=("ssf_draw_border",), gaps=(6, 6, 3, 3, 0, 0, 0, 0, 1, 1, 15, 10, 15, 20))
    style(button, "menu_button.ss", "demo menu button", "button", 1,
          {"fg_colour": white, "bg_colour": argb(ACCENT), "fading_colour": argb(ACCENT_LO),
           "highlight_colour": argb(ACCENT_DEEP), "highlight_text_colour": white, "active_colour": argb(ACCENT_LO),
           "mouse_over_colour": argb(ACCENT_HI), "mouse_over_text_colour": white},
          ext=("ssef_dont_mask_click",), font_y=MENU_FONT, gaps=(10, 10, 4, 4, 0, 0, 0, 0, 1, 1, 15, 10, 15, 20))

    # The choosers' drop-down takes "menu_dropdown" for its items,
    # "menu_item" for the list behind them and "menu_alt_item" for every
    # second item: the items differ only in their shade. An item's row is
    # the list's font size and its cell gaps high; the list's height leaves
    # out its bottom cell gap, so all of the extra height is the top gap.
    menu = sub(root, "menu")
    style(menu, "menu_item.ss", "demo menu", "", 2,
          {"fg_colour": ink, "bg_colour": white, "fading_colour": white, "highlight_colour": argb(ACCENT),
           "highlight_text_colour": white, "active_colour": argb(TRACK)}, flags=("ssf_draw_border",),
          font_y=MENU_FONT, gaps=(2, 2, 2, 2, 0, 0, 6, 0, 0, 0, 15, 10, 15, 20))
    for file, bg in (("menu_dropdown.ss", PANEL), ("menu_alt_item.ss", PANEL_LOW)):
        style(menu, file, "demo " + ("menu item" if file == "menu_dropdown.ss" else "menu alt item"), "", 1,
              {"fg_colour": ink, "bg_colour": argb(bg), "fading_colour": argb(bg), "highlight_colour": argb(ACCENT),
               "highlight_text_colour": white, "active_colour": argb(TRACK), "mouse_over_colour": argb(ACCENT_HI),
               "mouse_over_text_colour": white},
              flags=("ssf_left_justify_text",), font_y=MENU_FONT, gaps=(8, 8, 3, 3, 0, 0, 0, 0, 0, 0, 15, 10, 15, 20))

    check = sub(root, "check_box")
    check_pictures(check)
    style(check, "check_box.ss", "demo check box", "check", 1,
          {"fg_colour": ink, "bg_colour": white, "fading_colour": white, "highlight_colour": argb(ACCENT),
           "highlight_text_colour": ink, "active_colour": argb(ACCENT), "mouse_over_text_colour": argb(ACCENT_LO)},
          flags=("ssf_left_justify_text", "ssf_dont_resize_image"), gaps=(0, 0, 0, 0, 0, 0, 0, 0, 6, 1, 15, 10, 15, 20))

    progress = sub(root, "progress_bar")
    progress_pictures(progress)
    style(progress, "progress_bar.ss", "demo progress bar", "progress", 1,
          {"fg_colour": argb(ACCENT), "bg_colour": argb(TRACK), "fading_colour": argb(TEAL),
           "highlight_colour": argb(ACCENT_HI), "highlight_text_colour": white, "active_colour": ink},
          gaps=(2, 2, 2, 2, 0, 0, 0, 0, 1, 1, 15, 10, 15, 20))
    style(progress, "progress_bar_script.ss", "demo progress text", "", 1,
          {"fg_colour": ink, "bg_colour": "#00000000", "fading_colour": "#00000000", "highlight_colour": "#00000000",
           "highlight_text_colour": "#00000000", "active_colour": "#00000000"},
          flags=("ssf_left_justify_text",), gaps=(0, 0, 2, 2, 0, 0, 0, 0, 1, 1, 15, 10, 15, 20))

    dialog = sub(root, "dialog")
    panel_pictures(dialog)
    title_pictures(dialog)
    style(dialog, "background.ss", "demo dialog", "panel", 1,
          {"fg_colour": ink, "bg_colour": white, "fading_colour": argb(PANEL_LOW), "highlight_colour": argb(ACCENT),
           "highlight_text_colour": white, "active_colour": argb(ACCENT)},
          gaps=(2, 3, 2, 4, 14, 14, 12, 10, 1, 1, 15, 10, 15, 20))
    style(dialog, "title.ss", "demo dialog title", "titlebar", 1,
          {"fg_colour": white, "bg_colour": argb(ACCENT), "fading_colour": argb(ACCENT_LO),
           "highlight_colour": "#00000000", "highlight_text_colour": "#00000000", "active_colour": "#00000000"},
          flags=("ssf_left_justify_text", "ssf_shadow_text"), gaps=(12, 12, 7, 7, 0, 0, 0, 0, 1, 1, 15, 10, 15, 20))
    style(dialog, "text.ss", "demo dialog text", "", 1,
          {"fg_colour": ink, "bg_colour": "#00000000", "fading_colour": "#00000000", "highlight_colour": "#00000000",
           "highlight_text_colour": "#00000000", "active_colour": "#00000000"},
          flags=("ssf_left_justify_text", "ssf_wrap_text", "ssf_top_align_text"),
          gaps=(2, 2, 2, 2, 0, 0, 0, 0, 1, 2, 15, 10, 15, 20))

    options = sub(root, "options")
    style(options, "options.ss", "demo options", "", 1,
          {"fg_colour": ink, "bg_colour": "#00000000", "fading_colour": "#00000000", "highlight_colour": argb(TRACK),
           "highlight_text_colour": ink, "active_colour": argb(ACCENT), "active_text_colour": white,
           "mouse_over_colour": argb(PANEL_LOW)},
          flags=("ssf_left_justify_text",), gaps=(4, 4, 3, 3, 2, 2, 2, 2, 1, 4, 15, 10, 15, 20))

    text_win = sub(root, "text_win")
    scrollbar_pictures(text_win)
    style(text_win, "scrollbar.ss", "demo scroll bar", "scroll", 1,
          {"fg_colour": argb(SLIDER), "bg_colour": argb(TRACK), "fading_colour": argb(TRACK),
           "highlight_colour": argb(SLIDER_HI), "highlight_text_colour": white, "active_colour": argb(INK)},
          flags=("ssf_dont_resize_image",), gaps=(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 12, 12, 12, 20))
    style(text_win, "text_title.ss", "demo text title", "", 1,
          {"fg_colour": ink, "bg_colour": "#00000000", "fading_colour": "#00000000", "highlight_colour": "#00000000",
           "highlight_text_colour": "#00000000", "active_colour": "#00000000"},
          flags=("ssf_left_justify_text",), font_y=HEADING_FONT, gaps=(2, 2, 2, 6, 0, 0, 0, 0, 1, 1, 15, 10, 15, 20))
    style(text_win, "text.ss", "demo text", "", 1,
          {"fg_colour": ink, "bg_colour": argb(PANEL_LOW), "fading_colour": argb(PANEL_LOW),
           "highlight_colour": argb(TRACK), "highlight_text_colour": ink, "active_colour": "#00000000",
           "disabled_text_colour": argb(GREYED)},
          flags=("ssf_left_justify_text", "ssf_top_align_text"), font_y=LIST_FONT, font_id=NARROW_FONT,
          gaps=(4, 4, 6, 6, 0, 0, 0, 0, 1, 2, 12, 12, 12, 20))

    title = sub(root, "title")
    heading_pictures(title)
    style(title, "title.ss", "demo page title", "heading", 1,
          {"fg_colour": argb(ACCENT_DEEP), "bg_colour": white, "fading_colour": white,
           "highlight_colour": "#00000000", "highlight_text_colour": "#00000000", "active_colour": "#00000000"},
          flags=("ssf_left_justify_text",), font_y=-1, gaps=(4, 4, 4, 8, 0, 0, 0, 0, 1, 1, 15, 10, 15, 20))

    icons(sub(root, "icons"))
    background(root)

    with open(os.path.join(root, "dialog_effects.cfg"), "w", newline="\r\n") as f:
        f.write("# Dialogs fade in and out and slide a short way down from their own top.\n")
        for key, value in (("flags", 0x0010 | 0x0020 | 0x0040 | 0x0001 | 0x0002 | 0x0004 | 0x0008),
                           ("open_delay", 220), ("display_delay", 400), ("dragging_alpha", 208),
                           ("progress_bar_animation_x_rate", 40), ("progress_bar_animation_y_rate", 0),
                           ("progress_bar_animation_update_rate", 40)):
            f.write("%s\n\t%d\n" % (key, value))


if __name__ == "__main__":
    main()
