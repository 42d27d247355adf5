#!/usr/bin/python3
"""The turn a route makes at its junctions, from an OpenStreetMap extract alone.

Reads the extract (argv[1]) and, from standard input, one junction a line:
  key lon_prev lat_prev lon lat lon_next lat_next road_in road_out
with the positions of the node before, the junction and the node after (degrees) and the road ids
make_vmap gave the arriving and the leaving way (kept road ways numbered 1, 2, ... in the extract's
order). For each it finds the junction's node on both ways, the way segment that arrives at it from
the side of the node before and the one that leaves it towards the node after, and prints
  key turn other_name closed
where turn is the leaving segment's azimuth at the junction minus the arriving segment's azimuth
there (GeographicLib's GeodSolve -i on WGS 84), degrees in (-180, 180], positive to the right, and
other_name is 1 when the two ways' names differ, closed is 1 when either way is closed (a loop, whose
shape from the junction can be followed either way round). A junction it cannot place prints
"key nan 0 0".
"""
import gzip
import math
import subprocess
import sys
import xml.etree.ElementTree as ET

ROADS = {"motorway", "trunk", "primary", "secondary", "tertiary", "unclassified", "residential",
         "living_street", "service", "pedestrian", "track", "footway", "path", "cycleway", "bridleway", "steps"}


def yes(v):
    return v is not None and v != "" and v not in ("no", "false", "0")


def metres(a, b):
    # Small distances only: an equirectangular step is enough to tell nodes apart.
    x = math.radians(b[1] - a[1]) * math.cos(math.radians((a[0] + b[0]) / 2))
    y = math.radians(b[0] - a[0])
    return 6371000.0 * math.hypot(x, y)


def read(path):
    nodes, roads = {}, [None]
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        for _, e in ET.iterparse(f):
            if e.tag == "node":
                nodes[int(e.get("id"))] = (float(e.get("lat")), float(e.get("lon")))
                e.clear()
            elif e.tag == "way":
                tags = {t.get("k"): t.get("v") for t in e.findall("tag")}
                refs = [int(n.get("ref")) for n in e.findall("nd")]
                h = tags.get("highway")
                if h is not None:
                    if h.endswith("_link") and len(h) > 5:
                        h = h[:-5]
                    if h in ROADS and not yes(tags.get("area")):
                        refs = [r for r in refs if r in nodes]
                        if len(refs) >= 2:
                            roads.append((refs, tags.get("name", "")))
                e.clear()
    return nodes, roads


def segment(nodes, refs, junction, towards):
    """The neighbour of the junction on the way, on the side where the way reaches `towards`
    first; None when the junction or that node is not on the way."""
    at = [i for i, r in enumerate(refs) if metres(nodes[r], junction) < 1.0]
    best = None
    for i in at:
        for step in (-1, 1):
            j = i + step
            while 0 <= j < len(refs):
                if metres(nodes[refs[j]], towards) < 1.0:
                    if best is None or abs(j - i) < best[0]:
                        best = (abs(j - i), refs[i], refs[i + step])
                    break
                j += step
    return None if best is None else (best[1], best[2])


def main():
    nodes, roads = read(sys.argv[1])
    rows, pairs = [], []
    for line in sys.stdin:
        f = line.split()
        if len(f) != 9:
            continue
        key = f[0]
        prev, at, nxt = ((float(f[i + 1]), float(f[i])) for i in (1, 3, 5))
        r_in, r_out = int(f[7]), int(f[8])
        if not (0 < r_in < len(roads) and 0 < r_out < len(roads)):
            rows.append((key, None, 0, 0))
            continue
        s_in = segment(nodes, roads[r_in][0], at, prev)
        s_out = segment(nodes, roads[r_out][0], at, nxt)
        if s_in is None or s_out is None:
            rows.append((key, None, 0, 0))
            continue
        j, a = s_in
        j2, b = s_out
        # Arriving: from the neighbour to the junction, azimuth at the junction; leaving: from it.
        pairs.append("%.9f %.9f %.9f %.9f" % (nodes[a] + nodes[j]))
        pairs.append("%.9f %.9f %.9f %.9f" % (nodes[j2] + nodes[b]))
        closed = any(roads[r][0][0] == roads[r][0][-1] for r in (r_in, r_out))
        rows.append((key, len(pairs) - 2, int(roads[r_in][1] != roads[r_out][1]), int(closed)))
    try:
        out = subprocess.run(["GeodSolve", "-i", "-p", "9"], input="\n".join(pairs) + "\n", capture_output=True,
                             text=True, check=True).stdout.split("\n")
    except (OSError, subprocess.CalledProcessError):
        sys.stderr.write("GeodSolve (package geographiclib-tools) is missing or failed\n")
        sys.exit(2)
    for key, k, other, closed in rows:
        if k is None:
            print("%s nan 0 0" % key)
            continue
        arriving = float(out[k].split()[1])
        leaving = float(out[k + 1].split()[0])
        turn = (leaving - arriving) % 360.0
        if turn > 180.0:
            turn -= 360.0
        print("%s %.4f %d %d" % (key, turn, other, closed))


main()
