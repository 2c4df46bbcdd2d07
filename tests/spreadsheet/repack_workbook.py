#!/usr/bin/python3
"""Copies an .xlsx package with Python's zipfile, a writer that is not
ours, optionally damaging one part while keeping the archive well-formed:

  repack_workbook.py SOURCE TARGET
  repack_workbook.py SOURCE TARGET --cut PART BYTES   keep PART's first BYTES
  repack_workbook.py SOURCE TARGET --drop PART        leave PART out"""

import sys
import zipfile


def main():
    source, target = sys.argv[1], sys.argv[2]
    action = sys.argv[3] if len(sys.argv) > 3 else None
    part = sys.argv[4] if len(sys.argv) > 4 else None
    with zipfile.ZipFile(source) as old, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as new:
        for info in old.infolist():
            data = old.read(info.filename)
            if info.filename == part:
                if action == "--drop":
                    continue
                if action == "--cut":
                    data = data[:int(sys.argv[5])]
            new.writestr(info.filename, data)


if __name__ == "__main__":
    main()
