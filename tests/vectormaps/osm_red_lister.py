#!/usr/bin/python3
"""Counts what make_vmap's way table makes of an OpenStreetMap extract's road ways.

Prints one JSON object: kept road ways, junction nodes (way ends and nodes shared by kept ways),
way pieces, one-way pieces, the extra nodes of junctions of more than 7 links and their joins,
and the named pieces; first the extract's node and way counts it starts from.
"""
import gzip
import json
import sys
import xml.etree.ElementTree as ET

ROADS = {"motorway", "trunk", "primary", "secondary", "tertiary", "unclassified", "residential",
         "living_street", "service", "pedestrian", "track", "footway", "path", "cycleway", "bridleway", "steps"}


def yes(v):
    return v is not None and v != "" and v not in ("no", "false", "0")


def main():
    nodes = set()
    ways = []
    all_ways = 0
    with gzip.open(sys.argv[1]) as f:
        for _, e in ET.iterparse(f):
            if e.tag == "node":
                nodes.add(int(e.get("id")))
                e.clear()
            elif e.tag == "way":
                all_ways += 1
                tags = {t.get("k"): t.get("v") for t in e.findall("tag")}
                refs = [int(n.get("ref")) for n in e.findall("nd")]
                h = tags.get("highway")
                if h is not None:
                    if h.endswith("_link") and len(h) > 5:
                        h = h[:-5]
                    if h in ROADS and not yes(tags.get("area")):
                        refs = [r for r in refs if r in nodes]
                        if len(refs) >= 2:
                            ways.append((refs, tags))
                e.clear()
    uses = {}
    for refs, _ in ways:
        for r in refs:
            uses[r] = uses.get(r, 0) + 1
    degree = {}
    pieces = one_way = named = 0
    for refs, tags in ways:
        o = tags.get("oneway")
        if o is not None:
            single = o in ("-1", "reverse", "yes", "true", "1")
        else:
            single = tags.get("junction") == "roundabout" or tags.get("highway") in ("motorway", "motorway_link")
        start = 0
        for k in range(1, len(refs)):
            if k + 1 == len(refs) or uses[refs[k]] > 1:
                pieces += 1
                one_way += single
                named += bool(tags.get("name"))
                for n in (refs[start], refs[k]):
                    degree[n] = degree.get(n, 0) + 1
                start = k
    extra = 0
    for d in degree.values():
        if d > 7:
            # Chain of nodes at one position: 6 links on each end node, 5 on the middle ones.
            rest = d - 6
            while rest > 0:
                extra += 1
                rest -= rest if rest <= 6 else 5
    print(json.dumps({"osm_nodes": len(nodes), "osm_ways": all_ways, "ways": len(ways), "junctions": len(degree), "pieces": pieces, "one_way": one_way,
                      "extra": extra, "named": named}))


main()
