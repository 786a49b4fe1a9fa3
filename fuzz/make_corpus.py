#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzz targets (run from anywhere; files are committed)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def u32(v):
    return struct.pack("<I", v)


def f64(v):
    return struct.pack("<d", v)


def sub(tag, payload):
    return tag + u32(len(payload)) + payload


def value_list(entries):
    return u32(len(entries)) + b"".join(u32(i) + f64(v) for i, v in entries)


def state(body, version=1):
    return b"KSEQ" + u32(version) + u32(len(body)) + body


def preset(name, inner):
    return b"KSPR" + u32(1) + u32(len(name)) + name + inner


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


band1 = [(5, 1), (6, 3), (7, 80), (8, 0), (9, 0.707), (10, 3), (11, 0)]
full = [(i, i * 0.5) for i in range(230)]
view = u32(1200) + u32(800) + f64(-0.25) + u32(18) + u32(1) + u32(0) + u32(1) + f64(18) + u32(1)
anlz = u32(3) + u32(1) + u32(2) + u32(0b1011)
absl = u32(1) + u32(2) + u32(10) + b"Drums/Kick" + value_list(band1)

write("state_chunk", "parm_empty", state(sub(b"PARM", value_list([]))))
write("state_chunk", "parm_band", state(sub(b"PARM", value_list(band1))))
write("state_chunk", "full_state",
      state(sub(b"PARM", value_list(full)) + sub(b"PRST", u32(2) + b"Drums/Kick") +
            sub(b"ABSL", absl) + sub(b"VIEW", view) + sub(b"ANLZ", anlz)))
write("state_chunk", "short_view_unknown_tag",
      state(sub(b"XTRA", b"abc") + sub(b"VIEW", u32(800) + u32(600) + f64(0.5)) +
            sub(b"PARM", value_list([(2, 1)]))) + b"trailing")

write("preset_chunk", "air", preset(b"Air", state(sub(b"PARM", value_list(band1)))))
write("preset_chunk", "empty_name", preset(b"", state(sub(b"PARM", value_list([])))))
write("preset_chunk", "rich_inner",
      preset(b"K\xc3\xa4se", state(sub(b"PRST", u32(1) + b"Default") +
                                    sub(b"PARM", value_list([(2, 1)] + band1)) +
                                    sub(b"ANLZ", anlz))))

kinds = {"plain": 0, "db": 1, "percent": 2, "hertz": 3, "ms": 4, "ratio": 5}
texts = [("hertz", b" 2.5 kHz"), ("hertz", b"0x1p4 hz"), ("db", b"-3dB"), ("db", b"1e999 dB"),
         ("percent", b"50 %"), ("ms", b"10 ms"), ("ratio", "\u221e:1".encode()),
         ("ratio", b"4:1"), ("plain", b"0.707"), ("plain", b"nan")]
for n, (kind, text) in enumerate(texts):
    write("value_text", "%02d_%s" % (n, kind), bytes([kinds[kind]]) + text)
