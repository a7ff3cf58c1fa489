#!/usr/bin/env python3
"""Finds a menu bar title or a menu item by its text for the tests that drive
the program on a display: the shipped interface file says where the text
stands among the menu bar's titles or among a menu's items and separators,
and the window's picture (an xwd dump) says where each of them is drawn.

  menu_item.py INTERFACE bar MENU WINDOW_DUMP
      prints the x of the middle of the menu bar title MENU in the window
  menu_item.py INTERFACE item MENU ITEM MENU_DUMP
      prints the y of the middle of the item ITEM of the open menu MENU

A picture that does not show what the file lists (another number of titles,
or of items before a separator) is an error: a changed menu is reported
rather than a wrong item chosen.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwd_image  # noqa: E402

BAR_HEIGHT = 24  # the windows' menu bar
INK = 60  # how far from the background a pixel of text is
LINE = 4  # how far a separator's line is (it is light, and has no text)


def interface_menus(path):
    with open(path) as f:
        interface = json.load(f)["interface"]
    labels = {c["message"]: c.get("label", "") for c in interface["commands"]}
    menus = {m["id"]: m for m in interface["menus"]}
    bar = [menus[i] for i in interface["menubar"]["menus_runtime"] if i in menus]
    for m in menus.values():
        labels.setdefault(m["id"], m.get("label", ""))
    return bar, labels


def menu_named(bar, name):
    for i, m in enumerate(bar):
        if m.get("label") == name:
            return i, m
    raise SystemExit("menu_item.py: the menu bar lists no menu \"%s\"" % name)


def differs(a, b, by):
    return max(abs(p - q) for p, q in zip(a, b)) >= by


def background(image, x, y0, y1):
    counts = {}
    for y in range(y0, y1):
        p = xwd_image.pixel(image, x, y)
        counts[p] = counts.get(p, 0) + 1
    return max(counts, key=counts.get)


def runs(flags, join=1):
    """The runs of true flags as (first, last), runs closer than join merged."""
    out = []
    for i, f in enumerate(flags):
        if not f:
            continue
        if out and i - out[-1][1] <= join:
            out[-1][1] = i
        else:
            out.append([i, i])
    return out


def bar_x(interface, name, dump):
    bar, _ = interface_menus(interface)
    index, _ = menu_named(bar, name)
    image = xwd_image.read(dump)
    bg = background(image, image["width"] - 2, 0, BAR_HEIGHT)
    ink = [any(differs(xwd_image.pixel(image, x, y), bg, INK) for y in range(2, BAR_HEIGHT - 2))
           for x in range(image["width"])]
    # The letters of one title stand closer together than two titles.
    titles = runs(ink, join=8)
    if len(titles) != len(bar):
        raise SystemExit("menu_item.py: the menu bar shows %d titles where the interface file lists %d" %
                         (len(titles), len(bar)))
    first, last = titles[index]
    print((first + last) // 2)


def item_y(interface, menu, item, dump):
    bar, labels = interface_menus(interface)
    _, m = menu_named(bar, menu)
    entries = ["-" if c == "-" else labels.get(c, "") for c in m["commands"]]
    if item not in entries:
        raise SystemExit("menu_item.py: the menu \"%s\" lists no item \"%s\"" % (menu, item))
    wanted = entries.index(item)
    image = xwd_image.read(dump)
    w, h = image["width"], image["height"]
    bg = background(image, 5, 0, h)
    text_columns = range(10, max(11, w - 10))
    rows = []
    for y in range(h):
        edge = [xwd_image.pixel(image, x, y) for x in (5, w // 2, w - 6)]
        has_ink = any(differs(xwd_image.pixel(image, x, y), bg, INK) for x in text_columns)
        line = not has_ink and all(differs(p, bg, LINE) for p in edge)
        rows.append("ink" if has_ink else "line" if line else "")
    shown = []  # ("item", middle y) or ("-", y), from the top
    for first, last in runs([r == "ink" for r in rows], join=1):
        shown.append((first, "item", (first + last) // 2))
    for first, _ in runs([r == "line" for r in rows], join=1):
        shown.append((first, "-", first))
    shown.sort()
    kinds = ["-" if e == "-" else "item" for e in entries[: wanted + 1]]
    if [k for _, k, _ in shown[: wanted + 1]] != kinds:
        raise SystemExit("menu_item.py: the open menu does not show the items and separators the interface file "
                         "lists above \"%s\"" % item)
    print(shown[wanted][2])


def main(argv):
    if len(argv) == 5 and argv[2] == "bar":
        bar_x(argv[1], argv[3], argv[4])
    elif len(argv) == 6 and argv[2] == "item":
        item_y(argv[1], argv[3], argv[4], argv[5])
    else:
        raise SystemExit(__doc__)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
