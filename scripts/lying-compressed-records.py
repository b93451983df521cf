#!/usr/bin/env python3
"""Writes plugins whose compressed records lie about their size, to measure what reading them costs:

  declares-4gb.esp   one NPC_ record that declares 4 GB of data, then 4 MB of padding;
  inflates-1gb.esp   three NPC_ records whose streams (about 1 MB each) truly inflate to 1 GB of zeros;
  at-the-bound.esp   three NPC_ records that declare 16 MB, the most a record may hold, over those streams.

  scripts/lying-compressed-records.py OUT_FOLDER
  /usr/bin/time -f '%M KB, %e s' torvex-cli check OUT_FOLDER/inflates-1gb.esp
"""
import struct
import sys
import zlib

COMPRESSED = 0x00040000


def record(tag, form_id, data, flags=COMPRESSED):
    return tag + struct.pack('<IIII', len(data), flags, form_id, 0) + data


def group(label, contents):
    return b'GRUP' + struct.pack('<I4si4s', 20 + len(contents), label, 0, b'\x1e\x27\x00\x00') + contents


def plugin(records):
    hedr = b'HEDR' + struct.pack('<HfII', 12, 1.0, len(records) + 1, 0x800)
    return record(b'TES4', 0, hedr, 0) + group(b'NPC_', b''.join(records))


def main(out):
    zeros = zlib.compressobj(9)
    megabyte = bytes(1 << 20)
    stream = b''.join(zeros.compress(megabyte) for _ in range(1024)) + zeros.flush()
    files = {
        'declares-4gb.esp': [record(b'NPC_', 0x801, struct.pack('<I', 0xFFFFFFF0) + bytes(4 << 20))],
        'inflates-1gb.esp': [record(b'NPC_', 0x801 + i, struct.pack('<I', 1 << 30) + stream) for i in range(3)],
        'at-the-bound.esp': [record(b'NPC_', 0x801 + i, struct.pack('<I', 16 << 20) + stream) for i in range(3)],
    }
    for name, records in files.items():
        with open(f'{out}/{name}', 'wb') as file:
            file.write(plugin(records))


if __name__ == '__main__':
    main(sys.argv[1])
