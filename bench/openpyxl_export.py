#!/usr/bin/python3
"""The sales export written by a script: the report's own statements
(from bench_linkage_cost sql) through Python's sqlite3, the same cells
through openpyxl in write-only mode, typed as the spreadsheet server types
the export's texts.

    openpyxl_export.py SQL_FILE SHOP.db OUTPUT.xlsx [MAX_ROWS]

MAX_ROWS stops after that many data rows (the script takes minutes for a
full sheet); prints the rows written.
"""
import re
import sqlite3
import sys
import time

from openpyxl import Workbook
from openpyxl.cell import WriteOnlyCell
from openpyxl.styles import Font

TITLES = ["Дата продажи", "Наименование", "Кол-во", "№ продажи", "Дата оплаты", "Сумма продажи",
          "Валюта продажи", "НДС продажи", "СНО продажи", "Дата закупки", "Номер закупки",
          "Сумма закупки", "Валюта закупки", "ID строки продажи"]
WIDTHS = [13, 44, 8, 13, 13, 17, 17, 17, 17, 17, 17, 17, 17, 22]
TAX_MODES = ["ОСН", "УСН 12%", "УСН 6%", "ЕНВД", "ЕСН", "Патент"]
PLAIN_NUMBER = re.compile(r"-?(0|[1-9][0-9]*)(\.([0-9]+))?$")
DATE = re.compile(r"([0-9]{2})\.([0-9]{2})\.([0-9]{4})$")


def main():
    sql_file, shop, output = sys.argv[1:4]
    limit = int(sys.argv[4]) if len(sys.argv) > 4 else 1048575
    query, linkage = open(sql_file, encoding="utf-8").read().split("\n--\n")
    db = sqlite3.connect(shop)
    book = Workbook(write_only=True)
    sheet = book.create_sheet()
    for column, width in enumerate(WIDTHS):
        sheet.column_dimensions[chr(ord("A") + column)].width = width
    header = []
    for title in TITLES:
        cell = WriteOnlyCell(sheet, value=title)
        cell.font = Font(name="Calibri", size=12, bold=True, color="1F497D")
        header.append(cell)
    sheet.append(header)

    formats = {}

    def typed(text):
        if text == "":
            return None
        m = PLAIN_NUMBER.match(text)
        if m and len(text.replace("-", "").replace(".", "")) <= 15:
            decimals = len(m.group(3) or "")
            cell = WriteOnlyCell(sheet, value=float(text) if decimals else int(text))
            cell.number_format = formats.setdefault(decimals, "0." + "0" * decimals if decimals else "0")
            return cell
        m = DATE.match(text)
        if m:
            import datetime
            cell = WriteOnlyCell(sheet, value=datetime.datetime(int(m.group(3)), int(m.group(2)), int(m.group(1))))
            cell.number_format = "dd.mm.yyyy"
            return cell
        return text

    def date(seconds):
        return time.strftime("%d.%m.%Y", time.localtime(seconds))

    # The currency codes by id, read once, as the report reads them.
    codes = {i: code for (i, code) in db.execute("SELECT id, currency_code FROM currencies")}
    rows = 0
    # The period's links, by sale line id descending like the lines: the
    # two cursors are walked together.
    links = db.cursor().execute(linkage)
    link = links.fetchone()
    for (line_id, sold, name, number, paid, price, quantity, discount, currency, vat, tax_mode,
         decimals) in db.execute(query):
        if abs(quantity) > 0.001:
            discount /= abs(quantity)
            vat /= abs(quantity)
        tax = TAX_MODES[tax_mode] if 0 <= tax_mode < 6 else ""
        sale = [typed(date(sold)), typed(name or "")]

        def sale_row(taken):
            return sale + [typed("%.*f" % (decimals, taken)), typed(number or ""), typed(date(paid)),
                           typed("%.2f" % ((price - discount) * taken)), typed(codes.get(currency) or ""),
                           typed("%.2f" % (taken * vat)), typed(tax)]

        rest = quantity
        while link is not None and link[0] > line_id:
            link = links.fetchone()
        # The line's links, the oldest purchase first, then by purchase
        # line, quantity and buying price, as the report orders them.
        lots = []
        while link is not None and link[0] == line_id:
            lots.append(link)
            link = links.fetchone()
        lots.sort(key=lambda lot: (lot[2] is not None, lot[2] or 0, lot[1], lot[3], lot[4]))
        for (_, _, bought, taken, buy_price, buy_currency, buy_number) in lots:
            sheet.append(sale_row(taken) + [typed(date(bought)), typed(buy_number or ""),
                                            typed("%.2f" % (buy_price * taken)), typed(codes.get(buy_currency) or ""),
                                            typed(str(line_id))])
            rows += 1
            rest -= taken
        if rest > 0.001:
            sheet.append(sale_row(rest) + [None, None, None, None, typed(str(line_id))])
            rows += 1
        if rows >= limit:
            break
    book.save(output)
    print("%s: %d rows" % (output, rows))


if __name__ == "__main__":
    main()
