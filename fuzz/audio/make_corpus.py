#!/usr/bin/env python3
"""Writes the WAV reader's seed corpus: a recording as the recorder writes it, one with the placeholder
sizes of an unfinished recording, one cut short, one with an extra chunk, and two foreign files."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "wav_reader")


def fmt(tag=1, channels=2, rate=40960, bits=16):
    align = channels * bits // 8
    return b"fmt " + struct.pack("<IHHIIHH", 16, tag, channels, rate, rate * align, align, bits)


def wav(audio, data_size=None, riff_size=None, extra=b"", tag=1):
    data_size = len(audio) if data_size is None else data_size
    body = b"WAVE" + fmt(tag) + b"data" + struct.pack("<I", data_size) + audio + extra
    riff_size = len(body) if riff_size is None else riff_size
    return b"RIFF" + struct.pack("<I", riff_size) + body


audio = bytes((i * 7) & 0xFF for i in range(512))
seeds = {
    "recording": wav(audio),
    "placeholder_sizes": wav(audio, data_size=0, riff_size=36),
    "cut_short": wav(audio, data_size=4096)[:300],
    "list_after_data": wav(audio, extra=b"LIST" + struct.pack("<I", 6) + b"abcdef"),
    "compressed": wav(audio, tag=0x55),
    "text": b"this is not a recording\n",
}
os.makedirs(HERE, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
