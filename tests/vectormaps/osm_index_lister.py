#!/usr/bin/python3
"""Lists what the address index of an OpenStreetMap extract must hold, recomputed from the extract alone.

Usage: osm_index_lister.py EXTRACT(.osm or .osm.gz) CATEGORY_TABLE.cpp CODEPAGE
Prints one tab-separated line per item, names as written (UTF-8):
  area  NAME           every place node (city, town, village, hamlet, suburb, quarter, neighbourhood)
  poi   CATEGORY NAME  every named point of interest (node or closed way), its category as four hexadecimal
                       digits
  street CITY NAME     every named road way, with the city whose node is nearest to its middle node
  poipos CATEGORY LON LAT NAME   every named point of interest with its position
  road ID CITY NAME LON,LAT;LON,LAT...   every way the map writer makes a road of, numbered as it numbers
                       them, with its name and city (as for street lines; both may be empty)
Names left with nothing of the code page's to type are left out, as the index leaves them out.
"""
import gzip
import math
import re
import sys
import xml.etree.ElementTree as ET

# The highway values the map writer draws as roads (with "_link" forms), each of them numbered.
MAP_ROADS = {"motorway", "trunk", "primary", "secondary", "tertiary", "unclassified", "residential",
             "living_street", "service", "pedestrian", "track", "footway", "path", "cycleway", "bridleway",
             "steps"}
ROADS = {"motorway", "trunk", "primary", "secondary", "tertiary", "unclassified", "residential",
         "living_street", "service", "pedestrian", "road", "motorway_link", "trunk_link", "primary_link",
         "secondary_link", "tertiary_link", "track"}
CITIES = {"city", "town", "village", "hamlet"}
DISTRICTS = {"suburb", "quarter", "neighbourhood"}
KEYS = ["amenity", "shop", "tourism", "leisure", "historic"]


def categories(path):
    text = open(path, encoding="utf-8").read()
    table = {}
    for m in re.finditer(r'\{0x([0-9A-Fa-f]{4}), "[^"]*", "([a-z_]+)", "([^"]+)"\}', text):
        table.setdefault((m.group(2), m.group(3)), int(m.group(1), 16))
    mains = {}
    for m in re.finditer(r'\{"([a-z]+)", (-1|0x[0-9A-Fa-f]+)\}', text):
        mains[m.group(1)] = int(m.group(2), 0)
    return table, mains


def category(tags, table, mains):
    for k in KEYS:
        v = tags.get(k)
        if not v:
            continue
        if (k, v) in table:
            return table[(k, v)]
        if mains.get(k, -1) >= 0 and v != "no":
            return mains[k]
    return -1


def fits(name, codepage):
    """Whether the index takes the name: "?" stands for each character the code page lacks, and a name
    left with no letter or digit of the code page is left out."""
    converted = name.encode("cp%d" % codepage, errors="replace")
    return any(b >= 0x80 or chr(b).isalnum() for b in converted)


def main():
    extract, table_path, codepage = sys.argv[1], sys.argv[2], int(sys.argv[3])
    opener = gzip.open if extract.endswith(".gz") else open
    with opener(extract, "rb") as f:
        root = ET.parse(f).getroot()
    table, mains = categories(table_path)
    nodes, ways = {}, []
    bounds = root.find("bounds")
    for n in root.iter("node"):
        tags = {t.get("k"): t.get("v") for t in n.iter("tag")}
        nodes[n.get("id")] = (float(n.get("lon")), float(n.get("lat")), tags)
    for w in root.iter("way"):
        tags = {t.get("k"): t.get("v") for t in w.iter("tag")}
        ways.append(([nd.get("ref") for nd in w.iter("nd")], tags))
    if bounds is not None:
        y0, y1 = float(bounds.get("minlat")), float(bounds.get("maxlat"))
    else:
        y0 = min(v[1] for v in nodes.values())
        y1 = max(v[1] for v in nodes.values())
    kx = math.cos((y0 + y1) / 2 * math.pi / 180)
    cities = []
    for lon, lat, tags in nodes.values():
        name = tags.get("name")
        if not name or tags.get("place") not in CITIES | DISTRICTS or not fits(name, codepage):
            continue
        print("area\t%s" % name)
        if tags.get("place") in CITIES:
            cities.append((lon, lat, name))
    # Points of interest: nodes, and closed ways at the average of their nodes (the closing one once).
    places = list(nodes.values())
    for refs, tags in ways:
        if len(refs) < 4 or refs[0] != refs[-1]:
            continue
        present = [nodes[r] for r in refs[:-1] if r in nodes]
        if present:
            places.append((sum(p[0] for p in present) / len(present), sum(p[1] for p in present) / len(present), tags))
    for lon, lat, tags in places:
        name = tags.get("name")
        if not name or not fits(name, codepage):
            continue
        c = category(tags, table, mains)
        if c >= 0:
            print("poi\t%04X\t%s" % (c, name))
            print("poipos\t%04X\t%.7f\t%.7f\t%s" % (c, lon, lat, name))
    road_id = 0
    for refs, tags in ways:
        h = tags.get("highway")
        if h is None:
            continue
        if h.endswith("_link") and len(h) > 5:
            h = h[:-5]
        if h not in MAP_ROADS or tags.get("area") not in (None, "", "no", "false", "0"):
            continue
        present = [nodes[r] for r in refs if r in nodes]
        if len(present) < 2:
            continue
        road_id += 1
        name = tags.get("name") or ""
        city = ""
        if name and cities:
            lon, lat, _ = present[len(present) // 2]
            city = min(cities, key=lambda c: ((c[0] - lon) * kx) ** 2 + (c[1] - lat) ** 2)[2]
        print("road\t%d\t%s\t%s\t%s" % (road_id, city, name, ";".join("%.7f,%.7f" % (p[0], p[1]) for p in present)))
    for refs, tags in ways:
        name = tags.get("name")
        if not name or tags.get("highway") not in ROADS or not fits(name, codepage) or not cities:
            continue
        present = [nodes[r] for r in refs if r in nodes]
        if not present:
            continue
        lon, lat, _ = present[len(present) // 2]
        best = min(cities, key=lambda c: ((c[0] - lon) * kx) ** 2 + (c[1] - lat) ** 2)
        print("street\t%s\t%s" % (best[2], name))


main()
