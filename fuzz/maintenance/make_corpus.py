#!/usr/bin/env python3
"""Writes the upload's seed corpus: a target and file size, then events (kind byte + 4 value bytes)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "upload_replies")


def reply(v):
    return bytes([0]) + struct.pack("<I", v & 0xFFFFFFFF)


def wait(ms):
    return bytes([1]) + struct.pack("<I", ms)


def link():
    return bytes([2]) + bytes(4)


def ready():
    return bytes([3]) + bytes(4)


seeds = {
    # Firmware: handshake 85, start accepted 90, the erase ticks, then a ready reply per packet.
    "firmware_ok": bytes([0, 3]) + reply(85) + reply(90) + wait(1000) * 21 + ready() * 6,
    # Driver: handshake, preparation, start, packets, burn progress, burn done.
    "driver_ok": bytes([1, 2]) + reply(85) + reply(0) + reply(90) + wait(1000) * 21 + ready() * 3 + reply(85) * 3
    + reply(15),
    "driver_burn_failed": bytes([1, 1]) + reply(85) + reply(0) + reply(90) + wait(21000) + ready() * 2 + reply(0x20F),
    "busy_then_timeout": bytes([0, 9]) + reply(85) + reply(90) + reply(85) * 4 + wait(6000) + wait(6000),
    "link_lost": bytes([0, 5]) + reply(85) + reply(90) + wait(3000) + link() + ready() + link() + ready(),
    "error_reply": bytes([1, 4]) + reply(85) + reply(7),
    "no_link_at_start": bytes([2, 4]) + reply(85),
}
os.makedirs(HERE, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
