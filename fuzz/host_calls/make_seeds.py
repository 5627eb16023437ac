#!/usr/bin/env python3
"""Writes the seed inputs of the host-call fuzzer into corpus/: short performances in the byte
language that HostCallsFuzzer.cpp reads (one call per leading byte, modulo 10)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Picks from the fuzzer's value table: 0.0, 1.0, 0.5, 0.25, 0.75 and NaN, inf, 1e30.
V0, V1, VHALF, VQUARTER, V3QUARTERS, VNAN, VINF, VHUGE = 0, 1, 2, 3, 4, 7, 8, 10
VTINY = 12  # 1e-40: "Bars" reads it as one beat


def param(index, pick):  # setParameter(index, value)
    return bytes([0, index + 4, pick])


def block(frames, kind=2):  # processReplacing with a sine (kind 2) or silence (0)
    return bytes([3]) + struct.pack("<H", frames) + bytes([0, kind, 0])


def block_missing(frames, missing):  # processReplacing with the buffers of `missing`'s bits left out
    return bytes([3]) + struct.pack("<H", frames) + bytes([224, missing, 2, 0])


def midi(*messages):  # one event list of well-formed MIDI events
    out = bytes([6, len(messages)])
    for status, data1, data2 in messages:
        out += bytes([200, 200, status, data1, data2])
    return out + bytes([0])


def param_fraction(index, numerator):  # setParameter(index, numerator / 255)
    return bytes([0, index + 4, 200, numerator])


def resume():
    return bytes([8, 2])


def host_time(tempo_pick, ppq_pick, flags):
    return bytes([9, 1, tempo_pick, ppq_pick, 0]) + struct.pack("<I", flags)


def blocks(count, frames=512):
    return b"".join(block(frames) for _ in range(count))


RECORD_CC = (0xB0, 40, 127)
seeds = {
    "pedal-records-a-loop": resume() + blocks(20) + midi(RECORD_CC) + blocks(190) + midi(RECORD_CC)
    + blocks(20) + midi(RECORD_CC) + blocks(100),
    "tapped-tempo": resume() + b"".join(param(44, V1) + blocks(40) for _ in range(6)) + blocks(60),
    "transport-lock": resume() + param(15, V3QUARTERS) + host_time(0, 13, 0x602) + blocks(30)
    + param(2, V1) + blocks(150) + param(2, V1) + blocks(30) + host_time(0, 13, 0x400) + blocks(20),
    "endpoints": resume() + param(15, VQUARTER) + blocks(20) + param(2, V1) + blocks(120)
    + param(2, V1) + blocks(100) + param(14, V0) + blocks(100),
    # A 4-beat loop at 300 bpm played in reverse, cut to one beat while the loop head is near its
    # old end: every head must be back inside the loop by the end of the next block.
    "reverse-loop-shrinks": resume() + param(1, V1) + param(17, V0) + param_fraction(0, 7)
    + param(14, V0) + blocks(11) + param(2, V1) + blocks(80) + param(0, VTINY) + blocks(4),
    # A loop recorded and played while the host leaves out one buffer or another.
    "missing-buffers": resume() + blocks(20) + midi(RECORD_CC) + b"".join(
        block_missing(512, m) for m in (1, 2, 4, 8, 16, 32, 64, 0x49, 0x7F) * 10) + midi(RECORD_CC)
    + blocks(40),
    "bad-values": resume() + b"".join(param(i, p) for i in range(0, 50) for p in (VNAN, VINF, VHUGE))
    + blocks(50) + midi((0xC0, 0, 0), (0xB0, 45, 0), (0x90, 25, 127)) + blocks(50),
}

os.makedirs(os.path.join(HERE, "corpus"), exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(HERE, "corpus", name), "wb") as f:
        f.write(data)
