#!/usr/bin/env python3
"""Cross-folder includes of the sources, and the ones that run upward.

Headers are found by bare name (each library exports its folder), so a quoted include is resolved
to the folder that holds a header of that name. A folder's floor is its position in FLOORS; an
include from a lower floor to a higher one runs up. Usage: tools/include-graph.py [--edges]
"""
import os, re, sys
from collections import Counter, defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = ["platform", "state", "desktop", "network", "selection", "webpage", "app", "plugin", "programs"]
# Lowest first. Folders that are not listed count as the highest floor (programs).
FLOORS = [
    "platform/toolio", "platform/registry", "platform/description", "platform/objectserver", "platform/siteserver", "state", "network", "selection/model",
    "webpage/page", "webpage/template", "webpage/server", "deploy", "desktop", "selection", "selection/widgets", "webpage", "webpage/window",
    "plugin/registration", "plugin/automation", "app", "programs",
]

def folder_of(path):
    d = os.path.dirname(os.path.relpath(path, ROOT))
    best = ""
    for f in FLOORS:
        if (d == f or d.startswith(f + "/")) and len(f) > len(best):
            best = f
    return best or d

def floor(folder):
    return FLOORS.index(folder) if folder in FLOORS else len(FLOORS)

files = []
for top in SOURCES:
    for dp, _, names in os.walk(os.path.join(ROOT, top)):
        files += [os.path.join(dp, n) for n in names if n.endswith((".cpp", ".h"))]
headers = defaultdict(list)
for f in files:
    if f.endswith(".h"):
        headers[os.path.basename(f)].append(f)

edges = Counter()
for f in files:
    src = folder_of(f)
    for line in open(f, encoding="utf-8", errors="replace"):
        m = re.match(r'\s*#\s*include\s+["<]([^">]+)[">]', line)
        if not m:
            continue
        name = os.path.basename(m.group(1))
        if name not in headers:
            continue
        local = [h for h in headers[name] if os.path.dirname(h) == os.path.dirname(f)]
        dst = folder_of(local[0] if local else headers[name][0])
        if dst != src:
            edges[(src, dst)] += 1

up = {e: n for e, n in edges.items() if floor(e[1]) > floor(e[0])}
cycles = sorted({tuple(sorted(e)) for e in edges if (e[1], e[0]) in edges})
if "--edges" in sys.argv:
    for (s, d), n in sorted(edges.items()):
        print(f"{s:24} -> {d:24} {n:3}{'  UP' if (s, d) in up else ''}")
print(f"cross-folder includes: {sum(edges.values())} in {len(edges)} edges")
print(f"upward includes: {sum(up.values())} in {len(up)} edges")
for (s, d), n in sorted(up.items()):
    print(f"  up: {s} -> {d} ({n})")
print(f"folder cycles: {len(cycles)}")
for a, b in cycles:
    print(f"  cycle: {a} <-> {b}")
