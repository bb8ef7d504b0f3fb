#!/usr/bin/env python3
"""Writes the seed corpora of the loop-antenna reports and the start script (the frame handler's corpus,
state_frames, is kept as it stands)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(target, seeds):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def host(text):
    return bytes([len(text)]) + text.encode()


def report(selector, value, address):
    """selector 0: report 55 (connected), 1: 56 (version), 2: 57 (not found)."""
    return bytes([selector]) + struct.pack("<I", value) + bytes(address)


write("antenna_reports", {
    "loopback_bridge": host("127.0.0.1") + report(0, 0x7420, [127, 0, 0, 1]) + report(1, 0x12, [127, 0, 0, 7]),
    "unit_network": host("192.168.4.1") + report(0, 0x0130, [192, 168, 4, 2]) + report(0, 0, [192, 168, 4, 255])
    + report(1, 0x21, [192, 168, 5, 2]) + report(2, 0, [0, 0, 0, 0]),
    "localhost": host("localhost") + report(0, 0xE910, [127, 1, 2, 3]) + report(1, 0, [10, 0, 0, 1]),
    "bridge_by_name": host("bridge.local") + report(0, 0x0101, [192, 168, 4, 2]),
    "bridge_odd_text": host("192.168.004.001") + report(0, 0xFF00, [192, 168, 4, 1]) + report(1, 0, [192, 168, 4, 0]),
})

write("start_script", {
    "update": b"\x00start C:\\ZELKO\\ZELKO_2.31.EXE\r\nexit\r\n",
    "bom": b"\x00\xef\xbb\xbfstart C:\\ZELKO\\ZELKO.EXE\n",
    "no_line_end": b"\x00ZELKO_V9",
    "long_line": b"\x02" + b"x" * 300 + b".y" * 40 + b"\n",
    "bad_utf8": b"\x03\xff\xfe.\xc3\x28abc\r\r\n",
    "empty_first_line": b"\x01\r\nsecond",
})
