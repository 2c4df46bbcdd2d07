#!/usr/bin/python3
"""Two sales workbooks compared cell for cell: every cell's type, style and
value (shared strings resolved), the header and the styles included. The
rows of one sale line (column N) are compared in order and, where the order
differs, as a multiset; every other difference counts as a changed line.

    same_sales_cells.py BEFORE.xlsx AFTER.xlsx

Prints the lines compared, how many have their rows in another order, and
how many differ otherwise (the first few of those shown); exit status 0
when none does. Reads the sheet's XML as a stream, so a full sheet of a
million rows takes a minute or two and little memory.
"""
import re
import sys
import zipfile
from itertools import zip_longest

CELL = re.compile(rb'<c r="([A-Z]+)\d+"((?: [a-z]+="[^"]*")*)(?:/>|>(.*?)</c>)')
ATTR = re.compile(rb' ([a-z]+)="([^"]*)"')
VALUE = re.compile(rb"<v>(.*?)</v>|<is>(.*?)</is>")
ROW_END = b"</row>"


def shared_strings(book):
    try:
        xml = book.read("xl/sharedStrings.xml")
    except KeyError:
        return []
    return [m.group(1) for m in re.finditer(rb"<si>(.*?)</si>", xml, re.S)]


def rows(path):
    """The data rows of the sheet, one tuple of cells per row, header first."""
    with zipfile.ZipFile(path) as book:
        strings = shared_strings(book)
        with book.open("xl/worksheets/sheet1.xml") as sheet:
            pending = b""
            while True:
                block = sheet.read(1 << 22)
                pending += block
                end = pending.rfind(ROW_END)
                if end < 0 and block:
                    continue
                done, pending = (pending, b"") if not block else (pending[: end + len(ROW_END)], pending[end + len(ROW_END):])
                for row in done.split(ROW_END):
                    if b"<row" not in row:
                        continue
                    cells = []
                    for m in CELL.finditer(row):
                        attrs = dict(ATTR.findall(m.group(2)))
                        kind = attrs.get(b"t", b"n")
                        v = VALUE.search(m.group(3) or b"")
                        value = (v.group(1) if v.group(1) is not None else v.group(2)) if v else b""
                        if kind == b"s":
                            value = strings[int(value)]
                        cells.append((m.group(1), kind, attrs.get(b"s", b"0"), value))
                    yield tuple(cells)
                if not block:
                    return


def lines(path):
    """(sale line id, [rows]) for each run of rows of one line, in order."""
    iterator = rows(path)
    header = next(iterator, None)
    yield (None, [header])
    current, group = None, []
    for row in iterator:
        line = next((c[3] for c in row if c[0] == b"N"), None)
        if group and line != current:
            yield (current, group)
            group = []
        current = line
        group.append(row)
    if group:
        yield (current, group)


def main():
    before, after = sys.argv[1], sys.argv[2]
    with zipfile.ZipFile(before) as a, zipfile.ZipFile(after) as b:
        if a.read("xl/styles.xml") != b.read("xl/styles.xml"):
            print("the styles differ")
            return 1
        heads = [book.open("xl/worksheets/sheet1.xml").read(1 << 16).split(b"<sheetData>")[0] for book in (a, b)]
        if heads[0] != heads[1]:
            print("the sheet heads (dimension, columns) differ")
            return 1
    compared = reordered = changed = 0
    for (id_a, rows_a), (id_b, rows_b) in zip_longest(lines(before), lines(after), fillvalue=(None, None)):
        compared += 1
        if rows_a == rows_b:
            continue
        if rows_a is not None and rows_b is not None and id_a == id_b and sorted(rows_a) == sorted(rows_b):
            reordered += 1
            continue
        changed += 1
        if changed <= 5:
            print("line", id_a, "before:", rows_a, "\n     ", id_b, "after:", rows_b)
    print(f"{compared - 1} sale lines compared; {reordered} with their rows in another order, "
          f"{changed} changed otherwise")
    return 1 if changed else 0


if __name__ == "__main__":
    sys.exit(main())
