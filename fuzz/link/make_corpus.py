#!/usr/bin/env python3
"""Writes the frame cutter's seed corpus: a few short device streams (first byte: fuzzer options)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "frame_cutter")
LENGTH = 3712


def frame(tag, length=LENGTH, check=None):
    check = (~length) & 0xFFFFFFFF if check is None else check
    body = bytes((tag * 7 + i * 13) & 0xFF for i in range(LENGTH - 12))
    return struct.pack("<III", length, check, tag) + body


def reply(value):
    return struct.pack("<II", 8, value)


seeds = {
    "two_frames": bytes([0x00]) + frame(1) + frame(2),
    "two_frames_small_pieces": bytes([0x04]) + frame(1) + frame(2),
    "garbage_then_frame": bytes([0x10]) + b"\x01\x02\x03" + frame(3, check=LENGTH) + frame(4),
    "update_replies": bytes([0x01]) + frame(5) + reply(85) + reply(0) + frame(6) + reply(0x10F) + frame(7),
    "held_slots": bytes([0x02]) + frame(8) + frame(9) + b"\x80\x0e\x00\x00",
}

os.makedirs(HERE, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
