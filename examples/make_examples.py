#!/usr/bin/python3
"""Builds the examples folder that ships beside the program.

The example data is a small trading company: customers with countries and
cities, product categories, products with prices and a picture each,
employees, orders and their items. Everything comes from one fixed seed, so
two runs write the same bytes:

  tabulix.sqlite       the example database, with the table "reports" that
                       holds templates for the database repository
  *.dbf                the same tables as dBase III files
  employees.txt        the staff list as a plain text file, one per line
  pictures/*.png       the product pictures (also stored in the database)
  *.dtt                the example templates, copied from templates/ with
                       "@EXAMPLES@" replaced by the folder's final place, so
                       their database connection names the example database

Usage: make_examples.py OUTPUT_FOLDER [FINAL_FOLDER]
FINAL_FOLDER is where the folder will be used (an installation copies it
there); it defaults to OUTPUT_FOLDER.
Only the standard library of /usr/bin/python3 is used.
"""

import datetime
import os
import random
import sqlite3
import struct
import sys
import zlib

SEED = 20240517
HERE = os.path.dirname(os.path.abspath(__file__))

# --- the company's data ------------------------------------------------------

COUNTRIES = [
    # country, region, cities
    ("Germany", "Europe", ["Berlin", "Hamburg", "Munich", "Cologne"]),
    ("France", "Europe", ["Paris", "Lyon", "Marseille"]),
    ("United Kingdom", "Europe", ["London", "Leeds", "Bristol"]),
    ("Spain", "Europe", ["Madrid", "Seville", "Valencia"]),
    ("Italy", "Europe", ["Rome", "Milan", "Turin"]),
    ("Poland", "Europe", ["Warsaw", "Krakow", "Gdansk"]),
    ("Sweden", "Europe", ["Stockholm", "Malmo"]),
    ("USA", "Americas", ["Boston", "Denver", "Seattle", "Austin"]),
    ("Canada", "Americas", ["Toronto", "Montreal", "Calgary"]),
    ("Brazil", "Americas", ["Sao Paulo", "Recife"]),
    ("Mexico", "Americas", ["Puebla", "Monterrey"]),
    ("Japan", "Asia-Pacific", ["Osaka", "Sapporo"]),
    ("Australia", "Asia-Pacific", ["Sydney", "Perth", "Adelaide"]),
]

CATEGORIES = [
    # name, description, colour of the pictures, shape
    ("Beverages", "Coffee, tea, juices and soft drinks", (176, 58, 46), "circle"),
    ("Condiments", "Sauces, spreads and seasonings", (202, 111, 30), "diamond"),
    ("Confections", "Chocolate, sweets and biscuits", (142, 68, 173), "square"),
    ("Dairy", "Cheeses and butter", (41, 128, 185), "triangle"),
    ("Grains", "Bread, pasta and cereals", (183, 149, 11), "circle"),
    ("Meat", "Prepared and smoked meats", (120, 40, 31), "square"),
    ("Produce", "Dried fruit and vegetables", (30, 132, 73), "diamond"),
    ("Seafood", "Fish and shellfish", (23, 112, 130), "triangle"),
]

PRODUCT_WORDS = {
    "Beverages": (["Alpine", "Harbour", "Morning", "Golden", "Green", "Highland", "Sunny", "River", "Royal", "Velvet"],
                  ["Coffee", "Tea", "Lemonade", "Cider", "Cola", "Juice", "Espresso", "Ale", "Tonic", "Cocoa"]),
    "Condiments": (["Smoky", "Spicy", "Garden", "Old Town", "Sweet", "Country", "Zesty", "Hot"],
                   ["Mustard", "Ketchup", "Chutney", "Relish", "Pesto", "Salsa", "Vinegar", "Syrup"]),
    "Confections": (["Dark", "Crispy", "Nutty", "Honey", "Royal", "Snowy", "Mint", "Caramel"],
                    ["Truffles", "Biscuits", "Toffee", "Pralines", "Wafers", "Fudge", "Macarons", "Brittle"]),
    "Dairy": (["Mountain", "Creamy", "Aged", "Valley", "Smoked", "Fresh", "Blue", "Farm"],
              ["Cheddar", "Butter", "Gouda", "Brie", "Yoghurt", "Ricotta", "Feta", "Camembert"]),
    "Grains": (["Rustic", "Whole", "Stone", "Sunrise", "Rye", "Golden", "Country", "Hearty"],
               ["Bread", "Pasta", "Muesli", "Crackers", "Noodles", "Oats", "Couscous", "Polenta"]),
    "Meat": (["Smoked", "Country", "Spiced", "Alpine", "Cured", "Grilled", "Hunter", "Classic"],
             ["Ham", "Sausage", "Salami", "Bacon", "Pate", "Jerky", "Brisket", "Terrine"]),
    "Produce": (["Sun", "Dried", "Garden", "Wild", "Organic", "Orchard", "Valley", "Spring"],
                ["Tomatoes", "Apricots", "Figs", "Mushrooms", "Dates", "Raisins", "Peppers", "Apples"]),
    "Seafood": (["Nordic", "Atlantic", "Coastal", "Harbour", "Ocean", "Pacific", "Bay", "Island"],
                ["Salmon", "Herring", "Shrimp", "Crab", "Tuna", "Mussels", "Cod", "Anchovies"]),
}

FIRST_NAMES = ["Anna", "Ben", "Clara", "David", "Elena", "Felix", "Grace", "Hugo", "Ines", "Jonas", "Karin",
               "Leo", "Maria", "Nils", "Olga", "Paul", "Rosa", "Simon", "Tara", "Umar", "Vera", "Walter",
               "Yara", "Zoe"]
LAST_NAMES = ["Adler", "Berg", "Costa", "Dubois", "Eriksen", "Fischer", "Garcia", "Hall", "Ito", "Jensen",
              "Kowalski", "Lopez", "Moreau", "Novak", "Olsen", "Petrov", "Quinn", "Rossi", "Schmidt", "Tanaka",
              "Ulrich", "Vargas", "Weber", "Young"]
COMPANY_WORDS = ["Corner", "Market", "Deli", "Trading", "Foods", "Pantry", "Grocers", "Provisions", "Stores",
                 "Kitchen", "Larder", "Bazaar"]
COMPANY_PREFIXES = ["Blue", "Green", "North", "Sun", "Old", "Royal", "Golden", "Silver", "Red", "Bright",
                    "Lake", "Hill", "Star", "Oak", "River", "Maple", "Harbour", "Stone", "Park", "Bridge"]
STREETS = ["Main Street", "Market Square", "Station Road", "Harbour Lane", "Church Street", "Mill Road",
           "Park Avenue", "High Street", "Garden Row", "Bridge Street"]
TITLES = [("Sales Manager", 1), ("Sales Representative", 6), ("Inside Sales Coordinator", 1),
          ("Accountant", 1), ("Warehouse Lead", 1)]


def make_data(rng):
    customers = []
    for cid in range(1, 101):
        country, region, cities = rng.choice(COUNTRIES)
        city = rng.choice(cities)
        company = "%s %s" % (rng.choice(COMPANY_PREFIXES), rng.choice(COMPANY_WORDS))
        # Names may repeat; the number keeps them apart on labels.
        company = "%s %d" % (company, cid) if any(c["CompanyName"] == company for c in customers) else company
        customers.append({
            "CustomerID": cid,
            "CompanyName": company,
            "ContactName": "%s %s" % (rng.choice(FIRST_NAMES), rng.choice(LAST_NAMES)),
            "Address": "%d %s" % (rng.randint(1, 180), rng.choice(STREETS)),
            "City": city,
            "PostalCode": "%05d" % rng.randint(1000, 99999),
            "Country": country,
            "Region": region,
            "Phone": "+%d %03d %04d" % (rng.randint(1, 99), rng.randint(100, 999), rng.randint(0, 9999)),
        })

    employees = []
    eid = 1
    for title, count in TITLES:
        for _ in range(count):
            country, _region, cities = rng.choice(COUNTRIES[:3] + COUNTRIES[7:8])
            employees.append({
                "EmployeeID": eid,
                "FirstName": rng.choice(FIRST_NAMES),
                "LastName": rng.choice(LAST_NAMES),
                "Title": title,
                "HireDate": datetime.date(2012, 1, 1) + datetime.timedelta(days=rng.randint(0, 4000)),
                "City": rng.choice(cities),
                "Country": country,
                "Extension": "%d" % rng.randint(100, 999),
            })
            eid += 1
    sellers = [e["EmployeeID"] for e in employees if "Sales" in e["Title"]]

    products = []
    pid = 1
    for cat_index, (cat_name, _desc, _colour, _shape) in enumerate(CATEGORIES):
        firsts, seconds = PRODUCT_WORDS[cat_name]
        names = set()
        while len(names) < 10:
            names.add("%s %s" % (rng.choice(firsts), rng.choice(seconds)))
        for name in sorted(names):
            products.append({
                "ProductID": pid,
                "ProductName": name,
                "CategoryID": cat_index + 1,
                "UnitPrice": rng.randint(150, 9900) / 100.0,
                "UnitsInStock": rng.randint(0, 140),
                "Discontinued": rng.random() < 0.1,
                "PictureFile": "pictures/product%02d.png" % pid,
            })
            pid += 1

    orders = []
    items = []
    start = datetime.date(2024, 1, 1)
    dates = sorted(start + datetime.timedelta(days=rng.randint(0, 365)) for _ in range(1000))
    for oid, order_date in enumerate(dates, start=1):
        shipped = order_date + datetime.timedelta(days=rng.randint(1, 9))
        orders.append({
            "OrderID": oid,
            "CustomerID": rng.randint(1, 100),
            "EmployeeID": rng.choice(sellers),
            "OrderDate": order_date,
            "ShippedDate": shipped if shipped <= datetime.date(2024, 12, 31) else None,
            "Freight": rng.randint(200, 12000) / 100.0,
        })
        for item_no, product in enumerate(rng.sample(products, rng.randint(1, 5)), start=1):
            items.append({
                "OrderID": oid,
                "ItemNo": item_no,
                "ProductID": product["ProductID"],
                "Quantity": rng.randint(1, 40),
                "UnitPrice": product["UnitPrice"],
            })
    return customers, employees, products, orders, items


# --- pictures ------------------------------------------------------------------

# A 5 x 7 capital alphabet: seven pixel rows, "/" between them.
GLYPHS = {
    "A": ".###./#...#/#...#/#####/#...#/#...#/#...#", "B": "####./#...#/#...#/####./#...#/#...#/####.",
    "C": ".####/#..../#..../#..../#..../#..../.####", "D": "####./#...#/#...#/#...#/#...#/#...#/####.",
    "E": "#####/#..../#..../####./#..../#..../#####", "F": "#####/#..../#..../####./#..../#..../#....",
    "G": ".####/#..../#..../#.###/#...#/#...#/.####", "H": "#...#/#...#/#...#/#####/#...#/#...#/#...#",
    "I": "#####/..#../..#../..#../..#../..#../#####", "J": "..###/...#./...#./...#./#..#./#..#./.##..",
    "K": "#...#/#..#./#.#../##.../#.#../#..#./#...#", "L": "#..../#..../#..../#..../#..../#..../#####",
    "M": "#...#/##.##/#.#.#/#...#/#...#/#...#/#...#", "N": "#...#/##..#/#.#.#/#..##/#...#/#...#/#...#",
    "O": ".###./#...#/#...#/#...#/#...#/#...#/.###.", "P": "####./#...#/#...#/####./#..../#..../#....",
    "Q": ".###./#...#/#...#/#...#/#.#.#/#..#./.##.#", "R": "####./#...#/#...#/####./#.#../#..#./#...#",
    "S": ".####/#..../#..../.###./....#/....#/####.", "T": "#####/..#../..#../..#../..#../..#../..#..",
    "U": "#...#/#...#/#...#/#...#/#...#/#...#/.###.", "V": "#...#/#...#/#...#/#...#/#...#/.#.#./..#..",
    "W": "#...#/#...#/#...#/#.#.#/#.#.#/##.##/#...#", "X": "#...#/#...#/.#.#./..#../.#.#./#...#/#...#",
    "Y": "#...#/#...#/.#.#./..#../..#../..#../..#..", "Z": "#####/....#/...#./..#../.#.../#..../#####",
}


def glyph_rows(letter):
    return GLYPHS.get(letter, "...../...../...../...../...../...../.....").split("/")


def draw_picture(initials, colour, shape, size=96):
    """An RGB picture: the category's shape in its colour, the initials in white."""
    background = (250, 248, 240)
    pixels = [[background] * size for _ in range(size)]
    c = (size - 1) / 2.0
    r = size * 0.46
    for y in range(size):
        for x in range(size):
            dx, dy = x - c, y - c
            if shape == "circle":
                inside = dx * dx + dy * dy <= r * r
            elif shape == "diamond":
                inside = abs(dx) + abs(dy) <= r * 1.1
            elif shape == "square":
                inside = abs(dx) <= r * 0.9 and abs(dy) <= r * 0.9
            else:  # triangle, point up
                top, bottom = c - r, c + r * 0.8
                inside = top <= y <= bottom and abs(dx) <= (y - top) / (bottom - top) * r
            if inside:
                pixels[y][x] = colour
    scale = 4
    letters = initials[:2]
    width = len(letters) * 5 * scale + (len(letters) - 1) * scale
    left = (size - width) // 2
    top = (size - 7 * scale) // 2 + (scale if shape == "triangle" else 0)
    for i, letter in enumerate(letters):
        for row, bits in enumerate(glyph_rows(letter)):
            for col, bit in enumerate(bits):
                if bit != "#":
                    continue
                for yy in range(scale):
                    for xx in range(scale):
                        px = left + i * 6 * scale + col * scale + xx
                        py = top + row * scale + yy
                        pixels[py][px] = (255, 255, 255)
    return png_bytes(pixels)


def png_bytes(pixels):
    height = len(pixels)
    width = len(pixels[0])
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def initials_of(name):
    words = [w for w in name.replace("-", " ").split() if w[0].isalpha()]
    return "".join(w[0].upper() for w in words[:2])


# --- dBase III tables ------------------------------------------------------------

# The header's date of last change is fixed, so the files stay reproducible.
DBF_DATE = (124, 12, 31)


def write_dbf(path, fields, rows):
    """fields: (name, type, length, decimals); types C, N, D, L."""
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1
    out = bytearray()
    out += struct.pack("<B3BIHH", 0x03, *DBF_DATE, len(rows), header_length, record_length)
    out += b"\x00" * 17 + b"\x03" + b"\x00" * 2  # code page byte 29: Windows ANSI
    for name, kind, length, decimals in fields:
        out += name.encode("ascii").ljust(11, b"\x00") + kind.encode("ascii") + b"\x00" * 4
        out += struct.pack("<BB", length, decimals) + b"\x00" * 14
    out += b"\x0d"
    for row in rows:
        out += b" "
        for name, kind, length, decimals in fields:
            value = row[name]
            if value is None:
                text = ""
            elif kind == "C":
                text = str(value)[:length].ljust(length)
            elif kind == "N":
                text = ("%.*f" % (decimals, value)).rjust(length)
            elif kind == "D":
                text = value.strftime("%Y%m%d")
            elif kind == "L":
                text = "T" if value else "F"
            data = text.encode("cp1252").ljust(length)
            assert len(data) == length, (name, text)
            out += data
    out += b"\x1a"
    with open(path, "wb") as f:
        f.write(out)


# --- the SQLite database -------------------------------------------------------------

SCHEMA = """
create table categories (
  CategoryID integer primary key,
  CategoryName varchar(30) not null,
  Description varchar(100));
create table customers (
  CustomerID integer primary key,
  CompanyName varchar(40) not null,
  ContactName varchar(40),
  Address varchar(60),
  City varchar(30),
  PostalCode varchar(10),
  Country varchar(30),
  Region varchar(20),
  Phone varchar(24));
create table employees (
  EmployeeID integer primary key,
  FirstName varchar(20),
  LastName varchar(20),
  Title varchar(30),
  HireDate date,
  City varchar(30),
  Country varchar(30),
  Extension varchar(5));
create table products (
  ProductID integer primary key,
  ProductName varchar(40) not null,
  CategoryID integer references categories,
  UnitPrice double,
  UnitsInStock integer,
  Discontinued boolean,
  PictureFile varchar(40),
  Picture blob);
create table orders (
  OrderID integer primary key,
  CustomerID integer references customers,
  EmployeeID integer references employees,
  OrderDate date,
  ShippedDate date,
  Freight double);
create table order_items (
  OrderID integer references orders,
  ItemNo integer,
  ProductID integer references products,
  Quantity integer,
  UnitPrice double,
  primary key (OrderID, ItemNo));
create table reports (
  ID integer primary key,
  Name varchar(60),
  Description varchar(250),
  ReportContent text);
"""


def write_sqlite(path, data, pictures, stored_reports):
    customers, employees, products, orders, items = data
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.executescript(SCHEMA)
    db.executemany("insert into categories values (?, ?, ?)",
                   [(i + 1, c[0], c[1]) for i, c in enumerate(CATEGORIES)])
    db.executemany("insert into customers values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   [tuple(c[k] for k in ("CustomerID", "CompanyName", "ContactName", "Address", "City",
                                          "PostalCode", "Country", "Region", "Phone")) for c in customers])
    db.executemany("insert into employees values (?, ?, ?, ?, ?, ?, ?, ?)",
                   [(e["EmployeeID"], e["FirstName"], e["LastName"], e["Title"], e["HireDate"].isoformat(),
                     e["City"], e["Country"], e["Extension"]) for e in employees])
    db.executemany("insert into products values (?, ?, ?, ?, ?, ?, ?, ?)",
                   [(p["ProductID"], p["ProductName"], p["CategoryID"], p["UnitPrice"], p["UnitsInStock"],
                     1 if p["Discontinued"] else 0, p["PictureFile"], pictures[p["ProductID"]])
                    for p in products])
    db.executemany("insert into orders values (?, ?, ?, ?, ?, ?)",
                   [(o["OrderID"], o["CustomerID"], o["EmployeeID"], o["OrderDate"].isoformat(),
                     o["ShippedDate"].isoformat() if o["ShippedDate"] else None, o["Freight"]) for o in orders])
    db.executemany("insert into order_items values (?, ?, ?, ?, ?)",
                   [(i["OrderID"], i["ItemNo"], i["ProductID"], i["Quantity"], i["UnitPrice"]) for i in items])
    db.executemany("insert into reports values (?, ?, ?, ?)", stored_reports)
    db.commit()
    # A compact file whose bytes depend on nothing but the rows.
    db.execute("vacuum")
    db.close()


# --- templates -------------------------------------------------------------------------


def template_description(text):
    """The report options' description of a template in text form."""
    for line in text.splitlines():
        stripped = line.strip()
        if stripped.startswith("Description = "):
            value = stripped[len("Description = "):]
            if value.startswith("'") and value.endswith("'"):
                return value[1:-1].replace("''", "'")
    return ""


def main():
    if len(sys.argv) not in (2, 3):
        sys.stderr.write("usage: make_examples.py OUTPUT_FOLDER [FINAL_FOLDER]\n")
        return 2
    out = os.path.abspath(sys.argv[1])
    final = os.path.abspath(sys.argv[2]) if len(sys.argv) == 3 else out
    os.makedirs(os.path.join(out, "pictures"), exist_ok=True)
    rng = random.Random(SEED)
    data = make_data(rng)
    customers, employees, products, orders, items = data

    pictures = {}
    for p in products:
        _name, _desc, colour, shape = CATEGORIES[p["CategoryID"] - 1]
        pictures[p["ProductID"]] = draw_picture(initials_of(p["ProductName"]), colour, shape)
        with open(os.path.join(out, p["PictureFile"]), "wb") as f:
            f.write(pictures[p["ProductID"]])

    templates = os.path.join(HERE, "templates")
    contents = {}
    for name in sorted(n for n in os.listdir(templates) if n.endswith(".dtt")):
        with open(os.path.join(templates, name), encoding="utf-8") as f:
            contents[name] = f.read().replace("@EXAMPLES@", final)
        # Written as the program writes templates: UTF-8 with its mark.
        with open(os.path.join(out, name), "w", encoding="utf-8-sig", newline="\r\n") as f:
            f.write(contents[name])
    # The database repository holds the order list, the twin of its file.
    content = contents["orders-by-month.dtt"].replace("\n", "\r\n")
    stored = [(1, "Orders by month", template_description(content), content)]
    write_sqlite(os.path.join(out, "tabulix.sqlite"), data, pictures, stored)

    write_dbf(os.path.join(out, "customers.dbf"),
              [("CUSTID", "N", 5, 0), ("COMPANY", "C", 40, 0), ("CONTACT", "C", 40, 0), ("ADDRESS", "C", 60, 0),
               ("CITY", "C", 30, 0), ("POSTCODE", "C", 10, 0), ("COUNTRY", "C", 30, 0), ("REGION", "C", 20, 0),
               ("PHONE", "C", 24, 0)],
              [{"CUSTID": c["CustomerID"], "COMPANY": c["CompanyName"], "CONTACT": c["ContactName"],
                "ADDRESS": c["Address"], "CITY": c["City"], "POSTCODE": c["PostalCode"], "COUNTRY": c["Country"],
                "REGION": c["Region"], "PHONE": c["Phone"]} for c in customers])
    write_dbf(os.path.join(out, "products.dbf"),
              [("PRODID", "N", 5, 0), ("NAME", "C", 40, 0), ("CATEGORY", "C", 30, 0), ("PRICE", "N", 10, 2),
               ("INSTOCK", "N", 5, 0), ("DISCONT", "L", 1, 0), ("PICTURE", "C", 40, 0)],
              [{"PRODID": p["ProductID"], "NAME": p["ProductName"], "CATEGORY": CATEGORIES[p["CategoryID"] - 1][0],
                "PRICE": p["UnitPrice"], "INSTOCK": p["UnitsInStock"], "DISCONT": p["Discontinued"],
                "PICTURE": p["PictureFile"]} for p in products])
    write_dbf(os.path.join(out, "employees.dbf"),
              [("EMPID", "N", 5, 0), ("FIRSTNAME", "C", 20, 0), ("LASTNAME", "C", 20, 0), ("TITLE", "C", 30, 0),
               ("HIREDATE", "D", 8, 0), ("CITY", "C", 30, 0), ("COUNTRY", "C", 30, 0), ("EXTENSION", "C", 5, 0)],
              [{"EMPID": e["EmployeeID"], "FIRSTNAME": e["FirstName"], "LASTNAME": e["LastName"],
                "TITLE": e["Title"], "HIREDATE": e["HireDate"], "CITY": e["City"], "COUNTRY": e["Country"],
                "EXTENSION": e["Extension"]} for e in employees])
    write_dbf(os.path.join(out, "orders.dbf"),
              [("ORDERID", "N", 6, 0), ("CUSTID", "N", 5, 0), ("EMPID", "N", 5, 0), ("ORDERDATE", "D", 8, 0),
               ("SHIPDATE", "D", 8, 0), ("FREIGHT", "N", 10, 2)],
              [{"ORDERID": o["OrderID"], "CUSTID": o["CustomerID"], "EMPID": o["EmployeeID"],
                "ORDERDATE": o["OrderDate"], "SHIPDATE": o["ShippedDate"], "FREIGHT": o["Freight"]}
               for o in orders])
    write_dbf(os.path.join(out, "items.dbf"),
              [("ORDERID", "N", 6, 0), ("ITEMNO", "N", 3, 0), ("PRODID", "N", 5, 0), ("QUANTITY", "N", 5, 0),
               ("PRICE", "N", 10, 2)],
              [{"ORDERID": i["OrderID"], "ITEMNO": i["ItemNo"], "PRODID": i["ProductID"],
                "QUANTITY": i["Quantity"], "PRICE": i["UnitPrice"]} for i in items])

    # The staff list as a text file: the text-file example prints its lines.
    with open(os.path.join(out, "employees.txt"), "w", encoding="utf-8", newline="\r\n") as f:
        for e in employees:
            f.write("%-22s %-26s %-12s ext. %s\n" % (e["FirstName"] + " " + e["LastName"], e["Title"], e["City"],
                                                   e["Extension"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
