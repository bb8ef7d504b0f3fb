#!/usr/bin/env python3
"""Writes the seed corpora of the frame cutter and the update replies: a few short device streams (first byte:
fuzzer options)."""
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


def pieces(data, size):
    """The update-replies target's input: [size][bytes] pieces."""
    out = b""
    for i in range(0, len(data), size):
        chunk = data[i:i + size]
        out += bytes([len(chunk)]) + chunk
    return out


REPLIES = os.path.join(os.path.dirname(HERE), "update_replies")
reply_seeds = {
    # Upload in progress: the device answers every packet, then the done reply and frames again.
    "upload_answers": bytes([0x00]) + pieces(reply(85) + reply(0x155) + reply(0) + reply(0x10F) + frame(1), 200),
    "replies_split": bytes([0x00]) + pieces(reply(7) + reply(0x0A0B0C0D) + frame(2) + reply(15), 3),
    "hidden_every_other": bytes([0x01]) + pieces(reply(1) + frame(3) + reply(2) + reply(3), 8),
    "garbage_between": bytes([0x02]) + pieces(b"\x08\x00\x00" + reply(9) + b"\xff" * 5 + frame(4) + reply(0x20F), 17),
    "reconnect": bytes([0x0F]) + pieces(frame(5)[:100] + reply(4) + frame(6) + reply(15), 50),
}
os.makedirs(REPLIES, exist_ok=True)
for name, data in reply_seeds.items():
    with open(os.path.join(REPLIES, name), "wb") as f:
        f.write(data)
