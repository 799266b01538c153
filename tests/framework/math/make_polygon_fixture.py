#!/usr/bin/python3
"""Writes data/polygon_shapely.txt: random simple polygons (with holes) and what shapely computes
for them, the independent reference that polygon_shapely_test.cpp compares against.

Regenerate (Debian: apt-get install python3-shapely) from this folder with
    python3 make_polygon_fixture.py > data/polygon_shapely.txt
The seed is fixed, so the output only changes when this script or shapely does.

Line format, one record per line, numbers separated by blanks:
    polygon <name>
    outer <n> x0 y0 ... / hole <n> x0 y0 ...   rings as given to the Polygon constructor
    area <a>                                   shapely's area
    inside <k> x y ... / outside <k> ...       points at least 1e-4 from the boundary
    rotate <angle> <cx> <cy> <n> x y ...       affinity.rotate (radians) of the outer ring
    scale <sx> <sy> <n> x y ...                affinity.scale about (0, 0) of the outer ring
    transform <s> <c> <px> <py> <n> x y ...    affine_transform of the outer ring
    buffer <mitre|round> <distance> <area|empty>  mitre only where no corner reaches the limit
    line <open|closed> <distance> <n> x y ... <area|empty>   round joins and ends
"""
import math
import random

from shapely import affinity
from shapely.geometry import LinearRing, LineString, Point, Polygon

rng = random.Random(35)


def fmt(v):
    return repr(float(v))


def ring_text(tag, pts):
    return f"{tag} {len(pts)} " + " ".join(f"{fmt(x)} {fmt(y)}" for x, y in pts)


def star(cx, cy, r, n, inner=0.4):
    angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
    radii = [r * rng.uniform(inner, 1) for _ in angles]
    return [(cx + d * math.cos(a), cy + d * math.sin(a)) for a, d in zip(angles, radii)]


def comb(x0, y0, teeth, width, height):
    """A comb: simple but far from star-shaped, with many reflex corners."""
    pts = [(x0, y0), (x0 + teeth * width, y0)]
    x = x0 + teeth * width
    for _ in range(teeth):
        top = y0 + height * rng.uniform(0.5, 1.0)
        pts.append((x, top))
        pts.append((x - width * 0.5, top))
        gap = y0 + height * rng.uniform(0.1, 0.4)
        pts.append((x - width * 0.5, gap))
        pts.append((x - width, gap))
        x -= width
    pts[-1] = (x0, pts[-1][1])
    return pts


def with_holes(outer, count, size):
    shell = Polygon(outer)
    holes = []
    minx, miny, maxx, maxy = shell.bounds
    for _ in range(count * 20):
        if len(holes) == count:
            break
        c = (rng.uniform(minx, maxx), rng.uniform(miny, maxy))
        h = star(c[0], c[1], size * rng.uniform(0.5, 1.0), rng.randint(3, 9), 0.6)
        hp = Polygon(h)
        if not hp.is_valid or not shell.buffer(-size * 0.2).contains(hp):
            continue
        if any(Polygon(o).buffer(size * 0.2).intersects(hp) for o in holes):
            continue
        holes.append(h)
    return holes


def samples(poly, count):
    minx, miny, maxx, maxy = poly.bounds
    inside, outside = [], []
    for _ in range(count * 20):
        p = (rng.uniform(minx - 1, maxx + 1), rng.uniform(miny - 1, maxy + 1))
        pt = Point(p)
        if poly.boundary.distance(pt) < 1e-4:
            continue
        (inside if poly.contains(pt) else outside).append(p)
    return inside[:count], outside[:count]


def max_mitre_ratio(rings):
    """The largest mitre length over distance at any corner: 1 / sin(half the corner angle)."""
    worst = 1.0
    for ring in rings:
        n = len(ring)
        for i in range(n):
            (ax, ay), (bx, by), (cx, cy) = ring[i - 1], ring[i], ring[(i + 1) % n]
            u = (ax - bx, ay - by)
            v = (cx - bx, cy - by)
            angle = abs(math.atan2(u[0] * v[1] - u[1] * v[0], u[0] * v[0] + u[1] * v[1]))
            worst = max(worst, 1 / max(math.sin(angle / 2), 1e-12))
    return worst


def ring_of(geom):
    return list(geom.exterior.coords)[:-1]


def main():
    print("# Made by make_polygon_fixture.py with shapely; see its header.")
    cases = []
    for i in range(40):
        n = rng.choice([3, 4, 5, 8, 12, 30, 100, 300])
        outer = star(rng.uniform(-50, 50), rng.uniform(-50, 50), rng.uniform(20, 200), n)
        while not Polygon(outer).is_valid:
            outer = star(rng.uniform(-50, 50), rng.uniform(-50, 50), rng.uniform(20, 200), n)
        holes = with_holes(outer, rng.choice([0, 0, 1, 2, 5]), rng.uniform(2, 15)) if n >= 8 else []
        cases.append((f"star{i}", outer, holes))
    for i in range(10):
        # Blunt corners, so that mitred buffers stay below the mitre limit.
        outer = star(rng.uniform(-50, 50), rng.uniform(-50, 50), rng.uniform(20, 200), rng.randint(5, 12), 0.9)
        if max_mitre_ratio([outer]) < 4:
            cases.append((f"blunt{i}", outer, []))
    for i in range(8):
        outer = comb(rng.uniform(-20, 20), rng.uniform(-20, 20), rng.randint(2, 40), rng.uniform(1, 10), rng.uniform(5, 50))
        cases.append((f"comb{i}", outer, []))
    for name, outer, holes in cases:
        # Half of them listed the other way round: the constructor takes either winding.
        if rng.random() < 0.5:
            outer = outer[::-1]
        poly = Polygon(outer, holes)
        assert poly.is_valid, name
        print(f"polygon {name}")
        print(ring_text("outer", outer))
        for h in holes:
            print(ring_text("hole", h))
        print(f"area {fmt(poly.area)}")
        inside, outside = samples(poly, 25)
        print(ring_text("inside", inside))
        print(ring_text("outside", outside))
        shell = Polygon(outer)
        angle = rng.uniform(-4, 4)
        cx, cy = rng.uniform(-50, 50), rng.uniform(-50, 50)
        print(f"rotate {fmt(angle)} {fmt(cx)} {fmt(cy)} " + ring_text("", ring_of(affinity.rotate(shell, angle, origin=(cx, cy), use_radians=True)))[1:])
        sx, sy = rng.uniform(-3, 3), rng.uniform(0.1, 3)
        print(f"scale {fmt(sx)} {fmt(sy)} " + ring_text("", ring_of(affinity.scale(shell, sx, sy, origin=(0, 0))))[1:])
        a = rng.uniform(-math.pi, math.pi)
        s, c = math.sin(a), math.cos(a)
        px, py = rng.uniform(-100, 100), rng.uniform(-100, 100)
        moved = affinity.affine_transform(shell, [c, -s, s, c, px, py])
        print(f"transform {fmt(s)} {fmt(c)} {fmt(px)} {fmt(py)} " + ring_text("", ring_of(moved))[1:])
        size = math.sqrt(poly.area)
        # GEOS squares off a mitre beyond the limit where the buffer under test pulls its point
        # back, so mitres are compared only where no corner reaches the limit.
        kinds = ("mitre", "round") if max_mitre_ratio([outer] + holes) < 4.5 else ("round",)
        for kind in kinds:
            for d in (size * 0.05, -size * 0.02):
                if kind == "mitre":
                    b = poly.buffer(d, join_style=2, mitre_limit=5.0)
                else:
                    b = poly.buffer(d, resolution=64, join_style=1)
                area = fmt(b.area) if b.geom_type == "Polygon" and not b.is_empty else "empty"
                print(f"buffer {kind} {fmt(d)} {area}")
    for i in range(20):
        n = rng.randint(2, 12)
        pts = [(rng.uniform(-100, 100), rng.uniform(-100, 100)) for _ in range(n)]
        d = rng.uniform(0.5, 10)
        for closed in (False, True):
            geom = LinearRing(pts) if closed and n >= 3 else LineString(pts)
            b = geom.buffer(d, resolution=6, cap_style=1, join_style=1)
            area = fmt(b.area) if b.geom_type == "Polygon" else "empty"
            print(f"line {'closed' if closed else 'open'} {fmt(d)} " + ring_text("", pts)[1:] + f" {area}")


if __name__ == "__main__":
    main()
