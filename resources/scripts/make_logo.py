#!/usr/bin/python3
"""Draws the maker's wordmark "QUENLOW" as a 158 x 22 RGBA PNG (our own geometric letters).

Each letter is a set of centre lines stroked with round ends; coverage comes from 6 x 6 samples
per pixel. Standard library only: python3 resources/scripts/make_logo.py
"""
import math
import struct
import zlib
from pathlib import Path

W, H = 158, 22
OUT = Path(__file__).resolve().parent.parent / "images" / "Quenlow.png"
INK = (236, 228, 212)      # warm white letters
ACCENT = (214, 170, 85)    # the editor's highlight gold, for the bar under the O
HALF = 1.35                # half the stroke width in pixels
TOP, BOTTOM = 3.5, 17.5    # cap line and baseline (centre lines)
SS = 6


def ellipse(cx, cy, rx, ry, a0=0.0, a1=360.0, n=40):
    pts = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return pts


def letters():
    """Yields (polylines, width) per letter; x from 0, y in pixels."""
    t, b = TOP, BOTTOM
    m = (t + b) / 2
    r = (b - t) / 2
    yield "Q", [ellipse(7.5, m, 7.5, r), [(9.5, 12.5), (15.5, 18.5)]], 15.5
    yield "U", [[(0, t), (0, b - 6)] + ellipse(6, b - 6, 6, 6, 180, 0) + [(12, t)]], 12
    yield "E", [[(11, t), (0, t), (0, b), (11, b)], [(0, m), (9, m)]], 11
    yield "N", [[(0, b), (0, t), (12, b), (12, t)]], 12
    yield "L", [[(0, t), (0, b), (10.5, b)]], 10.5
    yield "O", [ellipse(7.5, m, 7.5, r)], 15
    yield "W", [[(0, t), (4.6, b), (9, t + 3), (13.4, b), (18, t)]], 18


def build_segments():
    segs, accent = [], []
    gap = 5.2
    total = sum(w for _, _, w in letters()) + gap * 6
    x = (W - total) / 2
    for name, lines, width in letters():
        for line in lines:
            for (x0, y0), (x1, y1) in zip(line, line[1:]):
                segs.append((x0 + x, y0, x1 + x, y1))
        if name == "O":
            accent.append((x + 3.5, 20.4, x + 11.5, 20.4))
        x += width + gap
    return segs, accent


def dist(px, py, s):
    x0, y0, x1, y1 = s
    dx, dy = x1 - x0, y1 - y0
    ll = dx * dx + dy * dy
    u = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / ll))
    ex, ey = x0 + u * dx - px, y0 + u * dy - py
    return math.sqrt(ex * ex + ey * ey)


def near(segs, x, y, pad):
    return [s for s in segs if min(s[0], s[2]) - pad <= x <= max(s[0], s[2]) + pad + 1
            and min(s[1], s[3]) - pad <= y <= max(s[1], s[3]) + pad + 1]


def render():
    segs, accent = build_segments()
    rows = []
    for y in range(H):
        row = bytearray()
        for x in range(W):
            ink = near(segs, x, y, HALF + 1)
            acc = near(accent, x, y, 1.8)
            ci = ca = 0
            for sy in range(SS):
                for sx in range(SS):
                    px, py = x + (sx + 0.5) / SS, y + (sy + 0.5) / SS
                    if any(dist(px, py, s) <= HALF for s in ink):
                        ci += 1
                    elif any(dist(px, py, s) <= 0.8 for s in acc):
                        ca += 1
            n = SS * SS
            a = (ci + ca) / n
            if a == 0:
                row += bytes(4)
                continue
            col = [(INK[k] * ci + ACCENT[k] * ca) / (ci + ca) for k in range(3)]
            row += bytes([round(col[0]), round(col[1]), round(col[2]), round(a * 255)])
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(png)


if __name__ == "__main__":
    write_png(OUT, render())
    print(OUT.name, OUT.stat().st_size, "bytes")
