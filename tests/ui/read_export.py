"""Reads an export file as another program would and prints its folders as JSON.

    python3 read_export.py <file>

CSV through Python's csv module, JSON through its json module, plain text by its headings.
Prints [[folder name, [row, ...]], ...] in the file's order.
"""
import csv
import json
import re
import sys


def read_csv(path):
    folders = {}
    with open(path, newline="", encoding="utf-8-sig") as source:
        reader = csv.reader(source)
        assert next(reader) == ["Folder", "Text"]
        for folder, text in reader:
            folders.setdefault(folder, []).append(text)
    return [[name, rows] for name, rows in folders.items()]


def read_json(path):
    with open(path, encoding="utf-8") as source:
        library = json.load(source)
    assert library["format"] == "scrivello-library" and library["version"] == 1
    return [[folder["name"], folder["rows"]] for folder in library["folders"]]


def read_text(path):
    with open(path, encoding="utf-8", newline="") as source:
        lines = re.split(r"\r\n|\r|\n", source.read())
    if lines and lines[-1] == "":
        lines.pop()
    folders = []
    for i, line in enumerate(lines):
        if line.startswith("## "):
            folders.append([line[3:], []])
        elif line == "" and i + 1 < len(lines) and lines[i + 1].startswith("## "):
            continue
        else:
            folders[-1][1].append(line[1:] if re.match(r"\\+## ", line) else line)
    return folders


readers = {"csv": read_csv, "json": read_json}
path = sys.argv[1]
print(json.dumps(readers.get(path.rsplit(".", 1)[-1], read_text)(path)))
