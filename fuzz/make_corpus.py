#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets (all but settings, whose seeds are Orvane.ini files
written by the program itself) into corpus/<target>/. Records are made like the test fixtures:
a key, then digits and blanks where the importers read their codes. Run it again after changing
an input layout; the files are committed."""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(20261218)


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def digits(n, blanks=0.1):
    return bytes(rng.choice(b" ") if rng.random() < blanks else rng.choice(b"0123456789")
                 for _ in range(n))


def record(meeting, race, horse, length):
    return meeting + b"%02d%02d" % (race, horse) + digits(length - 10)


def sjis(text):
    return text.encode("cp932")


# Comment importers: layouts, NUL, records, NUL, existing MD and MS files per meeting.
def comment_line(key, digit, comment):
    return key + digit + comment


def import_seed(item_count, length, meetings, layouts, existing):
    control = bytes(layouts(i) for i in range(2 * item_count))
    lines = []
    for meeting, races in meetings:
        for race in range(1, races + 1):
            for horse in range(1, 4):
                lines.append(record(meeting, race, horse, length))
    parts = [control, b"\r\n".join(lines) + b"\r\n"]
    for meeting, _ in meetings[:len(existing)]:
        md, ms = existing[meetings.index((meeting, _))]
        parts += [md, ms]
    return b"\0".join(parts)


IMPORTERS = {  # items, record length
    "import_horse": (32, 180),
    "import_information": (6, 100),
    "import_results": (25, 270),
    "import_prerace": (4, 60),
}
M1, M2, M3 = b"051061", b"051062", b"091063"
old_md = b"\r\n".join([
    comment_line(M1 + b"0101", b"0", b"old comment".ljust(60)),
    comment_line(M1 + b"9999", b"0", sjis("他の馬の予想").ljust(60)),
    M1 + b"01020",
    comment_line(M1 + b"0101", b"0", b"second line of one horse"),
]) + b"\r\n"
old_ms = comment_line(M1 + b"0102", b"1", b"x" * 70) + b"\n" + b"short\n"
for target, (items, length) in IMPORTERS.items():
    put(target, "all_enabled", import_seed(items, length, [(M1, 2), (M2, 1)],
                                           lambda i: 0x80 | (8 + (i * 5) % 60), [(old_md, old_ms)]))
    put(target, "overlapping", import_seed(items, length, [(M1, 1), (M3, 1), (M1, 1)],
                                           lambda i: 0x80 | rng.randrange(128), [(old_md, old_ms)]))
    put(target, "disabled", import_seed(items, length, [(M2, 1)], lambda i: 8, []))
    put(target, "short_records", b"\x88\x99\0" + M1 + b"0\r\n" + M1 + b"01" + digits(30) + b"\r\n")
    put(target, "unsafe_key", b"\x88\0" + b"05/..1" + digits(50) + b"\n")
    put(target, "bad_course", b"\x88\0" + M1 + b"0101" + digits(50) + b"\nxx10610101\n")
    put(target, "blank_line", b"\x88\0" + M1 + b"0101" + digits(50) + b"\n\n")

# Odds converter: chosen name, NUL, records.
def odds_record(n):
    key = b"06%02d%02d11" % (rng.randrange(1, 11), rng.randrange(1, 13))
    return key + b"%2d" % n + digits(180, 0.05) + digits(5 * 153, 0.2)


put("odds", "one_race", b"OZ061217.lzh\0" + odds_record(8) + b"\r\n")
put("odds", "three_races", b"OZ061217.txt\0" + b"\r\n".join(odds_record(n) for n in (18, 12, 16)))
put("odds", "seventeen", b"OZ061217.txt\0" + odds_record(17) + b"\r\n" + odds_record(1))
put("odds", "short_record", b"OZ061217.txt\0" + b"0606561118" + b"\r\n" + b"06065611 9  12.3")
put("odds", "not_a_number", b"OZ061217.txt\0" + b"06065611x8" + digits(40))
put("odds", "unsafe_name", b"OZ/../x.txt\0" + odds_record(2))
put("odds", "sjis_name", b"OZ" + sjis("表") + b"1217.txt\0" + odds_record(3))
put("odds", "no_records", b"OZ0612\0")

# PlaceItem: flags, 4 position bytes, then comment, front text, value, back text.
def place(flags, pos, comment, front, value, back):
    return bytes([flags]) + pos.to_bytes(4, "little") + b"\0".join([comment, front, value, back])


blank = b" " * 60
put("placement", "inside", place(1, 40 + 10, blank, sjis("脚"), sjis("逃げ"), b" "))
put("placement", "at_end", place(1, 40 + 58, blank, b"IDM", b"12.5", b" "))
put("placement", "before", place(1, 0, blank, b"", b"X", b""))
put("placement", "beyond", place(1, 40 + 90, b"short", b"F", b"V", b"B"))
put("placement", "extreme", place(3, 0x7FFFFFFF, blank, b"F", b"", b""))
put("placement", "negative", place(3, 0x80000000, blank, b"", b"V", b""))
put("placement", "disabled", place(0, 40, blank, b"F", b"V", b"B"))
put("placement", "empty", place(1, 40, b"", b"", b"", b""))

# Formatters: which, code, NUL, table line (optional).
for which, code in enumerate([b"1", b"6", b"0", b" ", b"5", b"12", b"3", b"62", b"42", b"9", b"7",
                              b"-3", b"2", b"A"]):
    put("formatters", "f%02d" % which, bytes([which]) + code)
put("formatters", "table_short", bytes([5]) + b" 9\0" + sjis("蹄") * 3)
put("formatters", "table_race", bytes([7]) + b"21\0" + b"x" * 120)
put("formatters", "junk", bytes([8]) + b"4x")
put("formatters", "big", bytes([9]) + b"2147483647")
put("formatters", "overflow", bytes([10]) + b"-2147483649")

# The archive target's seeds are not made here: they are copies of small archives of the input
# tests' fixtures (tests/input/fixtures, made by an independent archiver) and of the shared
# corpus of archives made by real LHA archivers.
