#!/usr/bin/env python3
"""Writes the command line's seed corpus: argument lists separated by NUL bytes."""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "command_line")
seeds = {
    "demo": ["--simulate", "--windowed", "--audio", "null"],
    "rig": ["--bridge", "127.0.0.1:55555", "--kro=127.0.0.1:55556", "--drives", "/tmp/d", "--no-poweroff"],
    "ipv6": ["--bridge=[::1]:4000", "--kro", "[::1]"],
    "screenshot": ["--screenshot", "a.png", "--screenshot-after=12", "--backlight", "none"],
    "bad": ["--bridge", "host:99999", "--frobnicate", "--screenshot-after", "0"],
    "help": ["-h", "--version", "--audio=alsa:hw:0"],
}
os.makedirs(HERE, exist_ok=True)
for name, args in seeds.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(b"\0".join(a.encode() for a in args))
