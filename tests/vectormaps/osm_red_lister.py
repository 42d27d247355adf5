#!/usr/bin/python3
"""Counts what make_vmap's way table makes of an OpenStreetMap extract's road ways.

Prints one JSON object: kept road ways, junction nodes (way ends and nodes shared by kept ways),
way pieces, one-way pieces, the extra nodes of junctions of more than 7 links and their joins,
and the named pieces; first the extract's node and way counts it starts from. With a second
argument, also writes there one line per way piece: the way id and the piece's great-circle length
in metres (a sphere of 6371 km, haversine), in the way's order.
"""
import gzip
import json
import math
import sys
import xml.etree.ElementTree as ET

ROADS = {"motorway", "trunk", "primary", "secondary", "tertiary", "unclassified", "residential",
         "living_street", "service", "pedestrian", "track", "footway", "path", "cycleway", "bridleway", "steps"}


def yes(v):
    return v is not None and v != "" and v not in ("no", "false", "0")


def great_circle(a, b):
    la1, lo1, la2, lo2 = (math.radians(v) for v in (a[0], a[1], b[0], b[1]))
    h = math.sin((la2 - la1) / 2) ** 2 + math.cos(la1) * math.cos(la2) * math.sin((lo2 - lo1) / 2) ** 2
    return 2 * 6371000.0 * math.asin(min(1.0, math.sqrt(h)))


def main():
    nodes = {}
    ways = []
    all_ways = 0
    with gzip.open(sys.argv[1]) as f:
        for _, e in ET.iterparse(f):
            if e.tag == "node":
                nodes[int(e.get("id"))] = (float(e.get("lat")), float(e.get("lon")))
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
                            ways.append((refs, tags, int(e.get("id"))))
                e.clear()
    uses = {}
    for refs, _, _ in ways:
        for r in refs:
            uses[r] = uses.get(r, 0) + 1
    degree = {}
    pieces = one_way = named = 0
    lengths = []
    for refs, tags, way_id in ways:
        o = tags.get("oneway")
        if o is not None:
            single = o in ("-1", "reverse", "yes", "true", "1")
        else:
            single = tags.get("junction") == "roundabout" or tags.get("highway") in ("motorway", "motorway_link")
        start = 0
        metres = 0.0
        for k in range(1, len(refs)):
            metres += great_circle(nodes[refs[k - 1]], nodes[refs[k]])
            if k + 1 == len(refs) or uses[refs[k]] > 1:
                lengths.append((way_id, metres))
                metres = 0.0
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
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w") as out:
            for way_id, metres in lengths:
                out.write("%d %.4f\n" % (way_id, metres))


main()
