"""What a merge of dropped groups must write, and the check of a written file from its bytes.

The file browser's nodes of a source file are listed with `torvex-cli tree --json` (node texts
and sizes); the records' bytes are read from the source file itself by a walk of its groups."""

import collections
import json
import struct
import subprocess

from xdisplay import TestFailure

HEADER_SIZE = 98
RECORD_HEADER_SIZE = 20
GROUP_STAMP = bytes([0x1E, 0x27, 0x00, 0x00])

Record = collections.namedtuple("Record", "text data")


def top_level_groups(data, path):
    """The file's own top-level groups after its header record, in file order: [(label, [record
    bytes])]. Only plain groups are split into records; a group holding groups gets None."""
    groups = []
    position = RECORD_HEADER_SIZE + struct.unpack_from("<I", data, 4)[0]
    while position + RECORD_HEADER_SIZE <= len(data):
        tag, size, label = struct.unpack_from("<4sI4s", data, position)
        if tag != b"GRUP" or size < RECORD_HEADER_SIZE:
            raise TestFailure(f"{path}: no top-level group at byte {position}")
        records, at, end = [], position + RECORD_HEADER_SIZE, min(position + size, len(data))
        while at + RECORD_HEADER_SIZE <= end:
            tag, data_size = struct.unpack_from("<4sI", data, at)
            if tag == b"GRUP":
                records = None
                break
            records.append(data[at:at + RECORD_HEADER_SIZE + data_size])
            at += RECORD_HEADER_SIZE + data_size
        groups.append((label, records))
        position += size
    return groups


def read_groups(cli, path):
    """The file browser's group nodes of the file, in its order: {group text: [Record, ...]}, each
    record node paired with the record that stands at its place in the file (None for a group that
    holds groups). The pairing is checked: the group's label, and each record's data size against
    the node's."""
    listing = subprocess.run([cli, "tree", "--json", path], capture_output=True, text=True, timeout=60)
    if listing.returncode != 0:
        raise TestFailure(f"torvex-cli tree {path} failed: {listing.stdout}{listing.stderr}")
    with open(path, "rb") as source:
        in_file = iter(top_level_groups(source.read(), path))
    groups, records, label = {}, None, None
    for line in listing.stdout.splitlines():
        node = json.loads(line)
        if node.get("level") == 1:
            label, stored = next(in_file, (None, []))
            if label != text_bytes(node["text"])[:4]:
                raise TestFailure(f"{path}: the group node {node['text']!r} stands where the file has group {label!r}")
            if stored is None:
                records = groups[node["text"]] = None
            else:
                records = groups.setdefault(node["text"], [])
            stored = iter(stored or [])
        elif node.get("level") == 2 and records is not None:
            data = next(stored, b"")
            if len(data) != RECORD_HEADER_SIZE + node.get("size", -1) or data[0:4] != label:
                raise TestFailure(f"{path}: the record node {node['text']!r} (size {node.get('size')}) does not match "
                                  f"the file's record {len(records)} of group {label!r}")
            records.append(Record(node["text"], data))
    return groups


def text_bytes(text):
    """A node text back as the file's bytes (Windows-1252; its five undefined bytes as themselves)."""
    out = bytearray()
    for c in text:
        try:
            out += c.encode("cp1252")
        except UnicodeEncodeError:
            out.append(ord(c))
    return bytes(out)


_FOLD = bytes.maketrans(b"ABCDEFGHIJKLMNOPQRSTUVWXYZ", b"abcdefghijklmnopqrstuvwxyz")


def sort_key(text):
    """The tree's alphabetical order: ASCII letters folded, then the raw bytes."""
    raw = text_bytes(text)
    return raw.translate(_FOLD), raw


def expected_merge_list(drops):
    """drops: (group text, [Record]) in the order dropped. Groups of one text are gathered; both
    levels sorted. Returns [(group text, [Record])]."""
    gathered = {}
    for text, records in drops:
        gathered.setdefault(text, []).extend(records)
    return [(text, sorted(records, key=lambda r: sort_key(r.text)))
            for text, records in sorted(gathered.items(), key=lambda item: sort_key(item[0]))]


def check_header(data, master):
    if len(data) < HEADER_SIZE:
        raise TestFailure(f"merged file holds {len(data)} bytes, less than its {HEADER_SIZE}-byte header")
    problems = []

    def expect(what, offset, actual, wanted):
        if actual != wanted:
            problems.append(f"{what} at byte {offset}: {actual!r}, expected {wanted!r}")

    expect("record type", 0, data[0:4], b"TES4")
    expect("data size", 4, struct.unpack_from("<I", data, 4)[0], HEADER_SIZE - RECORD_HEADER_SIZE)
    expect("master flag byte", 8, data[8], 1 if master else 0)
    expect("rest of the header", 9, data[9:20], bytes(11))
    expect("HEDR", 20, data[20:26], b"HEDR\x0c\x00")
    expect("version", 26, data[26:30], bytes.fromhex("CDCC4C3F"))
    expect("record count and next object ID", 30, struct.unpack_from("<II", data, 30), (195, 2188))
    expect("CNAM", 38, data[38:70], b"CNAM\x1a\x00Zendrakos Oblivion Torvex\x00")
    expect("SNAM", 70, data[70:76], b"SNAM\x16\x00")
    expect("end of the description", 97, data[97], 0)
    if problems:
        raise TestFailure("merged file header: " + "; ".join(problems))


def read_written_groups(data):
    """The groups after the header: [(label, [record bytes])], each group checked for its own
    framing (header fields and a size that is exactly the bytes it spans)."""
    groups, position = [], HEADER_SIZE
    while position < len(data):
        header = data[position:position + RECORD_HEADER_SIZE]
        if len(header) < RECORD_HEADER_SIZE or header[0:4] != b"GRUP":
            raise TestFailure(f"merged file: no group header at byte {position}: {header!r}")
        size, label, group_type = struct.unpack_from("<I4sI", header, 4)
        if group_type != 0 or header[16:20] != GROUP_STAMP:
            raise TestFailure(f"merged file: group {label!r} at byte {position} has type {group_type}, stamp "
                              f"{header[16:20].hex()}")
        end = position + size
        if size < RECORD_HEADER_SIZE or end > len(data):
            raise TestFailure(f"merged file: group {label!r} at byte {position} has size {size}, "
                              f"{len(data) - position} bytes left")
        records, at = [], position + RECORD_HEADER_SIZE
        while at < end:
            record_size = RECORD_HEADER_SIZE + struct.unpack_from("<I", data, at + 4)[0] if at + 8 <= end else None
            if record_size is None or at + record_size > end:
                raise TestFailure(f"merged file: record at byte {at} runs past the end of group {label!r} at {end}")
            records.append(data[at:at + record_size])
            at += record_size
        groups.append((label, records))
        position = end
    return groups


def check_merged_file(path, master, merge_list):
    """merge_list as expected_merge_list returns it."""
    with open(path, "rb") as written:
        data = written.read()
    check_header(data, master)
    written_groups = read_written_groups(data)
    labels = [label for label, _ in written_groups]
    wanted_labels = [text_bytes(text)[:4].ljust(4, b"\0") for text, records in merge_list if records]
    if labels != wanted_labels:
        raise TestFailure(f"merged file: groups {labels}, expected {wanted_labels} (gathered and sorted)")
    for (label, records), (text, wanted) in zip(written_groups, [g for g in merge_list if g[1]]):
        texts_of = {r.data: r.text for r in wanted}
        unknown = [i for i, r in enumerate(records) if r not in texts_of]
        if unknown:
            raise TestFailure(f"merged file: record {unknown[0]} of group {label!r} is not byte for byte any "
                              f"record of the dropped {text} groups")
        if collections.Counter(records) != collections.Counter(r.data for r in wanted):
            raise TestFailure(f"merged file: group {label!r} holds {[texts_of[r] for r in records]}, expected "
                              f"{[r.text for r in wanted]}")
        order = [texts_of[r] for r in records]
        if order != [r.text for r in wanted]:
            raise TestFailure(f"merged file: group {label!r} is in the order {order}, expected {[r.text for r in wanted]}")
    return data
