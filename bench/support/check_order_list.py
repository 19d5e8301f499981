"""Checks a document of the order list report against the orders database.

    check_order_list.py pdf|xlsx|html DOCUMENT DATABASE ROWS

Every order of the first ROWS must stand in the document exactly once with
its own values (group, customer, amount, quantity, date, note, flag), and
every group total and the grand total must be the sum of the amounts that
SQLite gives for them. Prints what it checked; exits 1 with the first fault
found.
"""

import datetime
import html
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import warnings

import openpyxl

# The workbooks carry their own styles; openpyxl's remark about its default
# one is no finding.
warnings.filterwarnings("ignore", module="openpyxl")

FIRST_DAY = datetime.date(2020, 1, 1)
PDF_RECORD = re.compile(
    r"^\s*(\d+)\s+(\d+)\s+Customer number (\d{6})\s+([\d.]+)\s+(\d+)\s+(\d{4}-\d\d-\d\d)\s+Order (\d{7})\b.*?\s(\d)\s*$")
PDF_TOTAL = re.compile(r"(Group total|Grand total)\s+(-?[\d.]+)")
CUSTOMER = re.compile(r"^Customer number (\d{6})$")
NOTE = re.compile(r"^Order (\d{7}) ")
CELL = re.compile(r">([^<>]+)<")


def fail(message):
    print("order list check failed:", message)
    sys.exit(1)


def pdf_page_count(document):
    info = subprocess.run(["pdfinfo", document], capture_output=True, text=True, encoding="utf-8", errors="replace")
    pages = re.search(r"^Pages:\s+(\d+)", info.stdout, re.M)
    if info.returncode != 0 or not pages:
        fail("pdfinfo could not read " + document)
    return int(pages.group(1))


def pdf_lines(document):
    """The document's text in page order. pdftotext lays out a page in a
    hundredth of a second, so a long document is read in page ranges by a
    process per processor at once, each into a file of its own."""
    pages = pdf_page_count(document)
    parts = max(1, min(os.cpu_count() or 1, 8, pages // 100))
    bounds = [1 + pages * k // parts for k in range(parts + 1)]
    with tempfile.TemporaryDirectory() as folder:
        texts = [os.path.join(folder, "%d.txt" % k) for k in range(parts)]
        readers = [subprocess.Popen(["pdftotext", "-layout", "-enc", "UTF-8", "-f", str(bounds[k]), "-l",
                                     str(bounds[k + 1] - 1), document, texts[k]]) for k in range(parts)]
        try:
            for reader, text in zip(readers, texts):
                if reader.wait() != 0:
                    fail("pdftotext could not read " + document)
                with open(text, encoding="utf-8") as f:
                    yield from f
                os.remove(text)
        finally:
            for reader in readers:
                if reader.poll() is None:
                    reader.kill()
                    reader.wait()


def pdf_items(document):
    """Records and totals in the order the pages show them."""
    for line in pdf_lines(document):
        m = PDF_RECORD.match(line)
        if m:
            yield ("record",) + m.groups()
            continue
        for t in PDF_TOTAL.finditer(line):
            yield (t.group(1), t.group(2))


def xlsx_cells(document):
    for row in openpyxl.load_workbook(document, read_only=True).active.iter_rows(values_only=True):
        for value in row:
            if value is not None and str(value).strip() != "":
                yield str(value).strip()


def html_cells(document):
    with open(document, encoding="utf-8") as f:
        for line in f:
            for text in CELL.findall(line):
                text = html.unescape(text).strip()
                if text:
                    yield text


def cell_items(cells):
    """Records and totals from the document's cells in their order: a record
    is the id and group before its customer and the five cells after it."""
    window = []
    pending_total = None
    for cell in cells:
        if pending_total:
            yield (pending_total, cell)
            pending_total = None
            continue
        if cell in ("Group total", "Grand total"):
            pending_total = cell
            continue
        window.append(cell)
        if len(window) >= 8 and CUSTOMER.match(window[-6]):
            record = window[-8:]
            note = NOTE.match(record[6])
            yield ("record", record[0], record[1], CUSTOMER.match(record[2]).group(1), record[3], record[4],
                   record[5], note.group(1) if note else record[6], record[7])
            window = []
        elif len(window) > 64:
            window = window[-8:]


def main():
    kind, document, database, rows = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    per_group = rows // 100
    items = pdf_items(document) if kind == "pdf" else cell_items(
        xlsx_cells(document) if kind == "xlsx" else html_cells(document))
    seen = bytearray(rows + 1)
    group_totals, grand_totals = [], []
    for item in items:
        if item[0] == "Group total":
            group_totals.append(float(item[1]))
            continue
        if item[0] == "Grand total":
            grand_totals.append(float(item[1]))
            continue
        order, group, customer, amount, qty, created, note, flag = item[1:]
        i = int(order)
        if not 1 <= i <= rows:
            fail("order %d is not among the first %d" % (i, rows))
        if seen[i]:
            fail("order %d stands twice" % i)
        seen[i] = 1
        expected = (str((i - 1) // per_group + 1), "%06d" % (i % 100000), "%.2f" % ((i % 10007) * 1.25),
                    str(i % 50), (FIRST_DAY + datetime.timedelta(days=i % 1500)).isoformat(), "%07d" % i,
                    str(i % 2))
        if (group, customer, amount, qty, created, note, flag) != expected:
            fail("order %d shows %s, expected %s" % (i, (group, customer, amount, qty, created, note, flag),
                                                     expected))
    missing = [i for i in range(1, rows + 1) if not seen[i]]
    if missing:
        fail("%d orders are missing, the first %d" % (len(missing), missing[0]))

    with sqlite3.connect(database) as db:
        sums = [s for (_, s) in db.execute("select (id - 1) / ? + 1, sum(amount) from orders where id <= ?"
                                           " group by 1 order by 1", (per_group, rows))]
        (total,) = db.execute("select sum(amount) from orders where id <= ?", (rows,)).fetchone()
    if len(group_totals) != len(sums):
        fail("%d group totals, expected %d" % (len(group_totals), len(sums)))
    for n, (shown, summed) in enumerate(zip(group_totals, sums), 1):
        if abs(shown - summed) > 1e-6 * max(1.0, abs(summed)):
            fail("group %d totals %r, SQLite sums %r" % (n, shown, summed))
    if len(grand_totals) != 1 or abs(grand_totals[0] - total) > 1e-6 * max(1.0, abs(total)):
        fail("grand totals %r, SQLite sums %r" % (grand_totals, total))
    print("%s: %d orders once each with their values, %d group totals and the grand total as SQLite sums them"
          % (document.rsplit("/", 1)[-1], rows, len(sums)))


main()
