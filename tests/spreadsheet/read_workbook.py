#!/usr/bin/python3
"""Dumps the active sheet of an .xlsx workbook, one line per item, with
openpyxl, a reader that is not ours:

  cell <A1> <type> <value as JSON> <number format> <font>
  width <column letter> <width>

With --part NAME it prints that part of the package (the raw XML) instead.

type is openpyxl's data type (n number, s text, d date); font is
name/size followed by /bold, /italic, /underline=<style>, /strike and
/color=<ARGB> when set."""

import datetime
import json
import sys
import zipfile

import openpyxl


def font_text(font):
    parts = [str(font.name), "%g" % font.sz]
    if font.b:
        parts.append("bold")
    if font.i:
        parts.append("italic")
    if font.u:
        parts.append("underline=%s" % font.u)
    if font.strike:
        parts.append("strike")
    if font.color is not None and font.color.type == "rgb":
        parts.append("color=%s" % font.color.rgb)
    return "/".join(parts)


def value_text(value):
    if isinstance(value, datetime.datetime):
        return json.dumps(value.date().isoformat())
    return json.dumps(value, ensure_ascii=False)


def main():
    if sys.argv[1] == "--part":
        with zipfile.ZipFile(sys.argv[3]) as package:
            sys.stdout.write(package.read(sys.argv[2]).decode("utf-8"))
        return
    workbook = openpyxl.load_workbook(sys.argv[1])
    sheet = workbook.active
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            print("cell %s %s %s %s %s" % (cell.coordinate, cell.data_type, value_text(cell.value),
                                           cell.number_format, font_text(cell.font)))
    for letter, dimension in sorted(sheet.column_dimensions.items()):
        if dimension.width is not None and dimension.customWidth:
            print("width %s %g" % (letter, dimension.width))


if __name__ == "__main__":
    main()
