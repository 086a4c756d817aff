#!/usr/bin/python3
"""Feeds one export form to the real tool that reads it and checks that the tool maps the
test points where Kestrane does, for every test matrix; or, for printed-TOOL, has the tool
print each test matrix in each of its own printed forms, imports the printed text with
Kestrane's reader of that form and checks that the imported matrix maps the points where
Kestrane's own matrix does, within what the tool printed; or, for axes, has Blender's own
glTF exporter (y up) write objects with the test matrices as their matrix_world, and checks
that kestrane-cli import blender --axes of what Blender prints for each, then export gltf
--axes, gives the node's matrix, and export threejs --axes the matrixWorld three.js's
GLTFLoader gives the node when it reads Blender's file.

    check_consumers.py CONSUMER DRIVER REASON_DIR [IMPORT_DRIVER | KESTRANE_CLI]

DRIVER prints the test points, the matrices, every form's text and Kestrane's images of the
points, (x, y, z, 1) · M. A consumer that cannot run here (not installed) makes the check exit
with 77, which ctest counts as skipped, after writing the reason to REASON_DIR/consumer_NAME.txt
for ./dev test's summary; with CI set in the environment it fails instead.
"""

import html
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77
FLOAT_EPSILON = 2.0**-24  # a float's relative rounding error


class Unavailable(Exception):
    """The consumer cannot run on this machine; the message says why."""


def run(command, **options):
    options.setdefault("capture_output", True)
    options.setdefault("text", True)
    options.setdefault("timeout", 120)
    result = subprocess.run(command, **options)
    if result.returncode != 0:
        raise RuntimeError(f"{command[0]} exited with {result.returncode}:\n{result.stdout}\n{result.stderr}")
    return result


def tool(name):
    path = shutil.which(name)
    if path is None:
        raise Unavailable(f"{name} is not installed")
    return path


# Each consumer: takes the driver's document, returns (version text, images for each matrix).


NUMPY_PROLOGUE = r"""
import json, sys
try:
    import numpy
except ImportError as error:
    print(json.dumps({"missing": str(error)}))
    sys.exit(0)
data = json.load(sys.stdin)
"""


def numpy_reply(document, body):
    """Runs `body` under the system's Python with NumPy, the document's NumPy forms as `data`;
    the JSON it printed."""
    reply = json.loads(run(["/usr/bin/python3", "-c", NUMPY_PROLOGUE + body],
                           input=json.dumps(forms(document, "numpy"))).stdout)
    if "missing" in reply:
        raise Unavailable(f"numpy is not installed for /usr/bin/python3 ({reply['missing']})")
    return reply


def numpy_consumer(document):
    body = r"""
images = []
for text in data["forms"]:
    m = eval(text, {"numpy": numpy})
    images.append([(m @ numpy.array([x, y, z, 1.0]))[:3].tolist() for x, y, z in data["points"]])
print(json.dumps({"version": "NumPy " + numpy.__version__ + ", Python " + sys.version.split()[0], "images": images}))
"""
    reply = numpy_reply(document, body)
    return reply["version"], reply["images"]


def openscad_consumer(document):
    openscad = tool("openscad")
    version = run([openscad, "--version"]).stderr.strip() or "OpenSCAD (version not printed)"
    points = document["points"]
    # Two tetrahedra sharing the origin: every test point is a vertex of a closed polyhedron.
    faces = [[0, 1, 2], [0, 2, 3], [0, 3, 1], [1, 3, 2], [0, 4, 5], [0, 5, 6], [0, 6, 4], [4, 6, 5]]
    assert len(points) == 7 and max(map(max, faces)) == len(points) - 1

    def vertices(index_and_text):
        index, text = index_and_text
        with tempfile.TemporaryDirectory() as work:
            scad = os.path.join(work, f"m{index}.scad")
            off = os.path.join(work, f"m{index}.off")
            with open(scad, "w") as f:
                f.write(f"{text}\npolyhedron(points = {json.dumps(points)}, faces = {json.dumps(faces)});\n")
            run([openscad, "-o", off, scad])
            with open(off) as f:
                return off_vertices(f.read())

    with ThreadPoolExecutor(max_workers=4) as pool:
        exported = list(pool.map(vertices, enumerate(forms(document, "openscad")["forms"])))
    # OpenSCAD writes the vertices in an order of its own: pair each image with its nearest.
    images = [paired_with_nearest(want, got) for want, got in zip(document_images(document), exported)]
    return version, images


def off_vertices(text):
    numbers = text.split()
    if not numbers or not numbers[0].endswith("OFF"):
        raise RuntimeError(f"not an OFF file: {text[:80]!r}")
    start = 1 if numbers[0] == "OFF" else 0
    count = int(numbers[start] if start else numbers[0][:-3])
    first = start + 3
    return [[float(x) for x in numbers[first + 3 * k : first + 3 * k + 3]] for k in range(count)]


def paired_with_nearest(want, got):
    if len(got) != len(want):
        raise RuntimeError(f"{len(got)} vertices exported for {len(want)} points")
    left = list(got)
    paired = []
    for w in want:
        nearest = min(left, key=lambda g: max(abs(a - b) / max(abs(b), 1.0) for a, b in zip(g, w)))
        left.remove(nearest)
        paired.append(nearest)
    return paired


def blender_reply(document, script):
    """Runs `script` in Blender on the document's Blender forms; the JSON it printed."""
    blender = tool("blender")
    with tempfile.TemporaryDirectory() as work:
        data = os.path.join(work, "input.json")
        with open(data, "w") as f:
            json.dump(forms(document, "blender"), f)
        output = run(
            [blender, "-b", "--factory-startup", "--python-exit-code", "1", "--python-expr", script],
            env={**os.environ, "KESTRANE_CONSUMER_INPUT": data},
        ).stdout
    for line in output.splitlines():
        if line.startswith("KESTRANE-RESULT "):
            return json.loads(line[len("KESTRANE-RESULT ") :])
    raise RuntimeError(f"Blender printed no result:\n{output}")


def blender_consumer(document):
    script = r"""
import json, os, sys
import bpy, mathutils
from mathutils import Vector
with open(os.environ["KESTRANE_CONSUMER_INPUT"]) as f:
    data = json.load(f)
images = []
for text in data["forms"]:
    m = eval(text, {"mathutils": mathutils})
    images.append([list(m @ Vector((x, y, z))) for x, y, z in data["points"]])
print("KESTRANE-RESULT " + json.dumps({"version": "Blender " + bpy.app.version_string
                                       + ", Python " + sys.version.split()[0], "images": images}))
"""
    reply = blender_reply(document, script)
    return reply["version"], reply["images"]


def three_consumer(document, mode, form=None):
    node = tool("node")
    if not os.path.isfile(os.path.join(HERE, "node_modules", "three", "package.json")):
        raise Unavailable("the npm package three is not installed: npm ci in tests/consumers (./dev test does it)")
    request = forms(document, form or mode)
    request["mode"] = mode
    reply = json.loads(run([node, os.path.join(HERE, "three_consumer.mjs")], input=json.dumps(request)).stdout)
    return reply["version"], reply["images"]


def chromium_version():
    """Chromium, and the version it reports; Unavailable when it is not installed."""
    chromium = next((shutil.which(n) for n in ("chromium", "chromium-browser") if shutil.which(n)), None)
    if chromium is None:
        raise Unavailable("chromium is not installed")
    return chromium, run([chromium, "--version"]).stdout.strip()


def chromium_reply(chromium, page):
    """Loads `page` in headless Chromium; the JSON its script wrote into <pre id="out">."""
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "page.html")
        with open(path, "w") as f:
            f.write(page)
        command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   f"--user-data-dir={os.path.join(work, 'profile')}"]
        if os.geteuid() == 0:
            command.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        dom = run(command + ["--dump-dom", "file://" + path], timeout=90).stdout
    found = re.search(r'<pre id="out">(.*?)</pre>', dom, re.S)
    if not found or not found.group(1):
        raise RuntimeError(f"the page wrote no result:\n{dom[:2000]}")
    return json.loads(html.unescape(found.group(1)))


def css_consumers(document):
    """Two readings by Chromium: new DOMMatrix(text), and an element styled with the text whose
    computed transform is read back, as a page applies it."""
    chromium, version = chromium_version()
    request = forms(document, "css")
    page = """<!DOCTYPE html><html><body><pre id="out"></pre><script>
const data = %s;
function mapped(matrix) {
  return data.points.map(([x, y, z]) => {
    const p = matrix.transformPoint(new DOMPoint(x, y, z, 1));
    return [p.x / p.w, p.y / p.w, p.z / p.w];
  });
}
const direct = [], styled = [];
for (const text of data.forms) {
  direct.push(mapped(new DOMMatrix(text)));
  const element = document.createElement("div");
  element.style.transform = text;
  document.body.appendChild(element);
  styled.push(mapped(new DOMMatrix(getComputedStyle(element).transform)));
}
document.getElementById("out").textContent = JSON.stringify({direct, styled, agent: navigator.userAgent});
</script></body></html>
""" % json.dumps(request)
    reply = chromium_reply(chromium, page)
    return version, reply["direct"], reply["styled"]


# Tolerances: each bound, for coordinate j of the image of p, and why.


def terms_bound(factor):
    return lambda matrix, point, j, want, terms: factor * terms


DOUBLES = (
    "1e-12 of the size of the terms summed, |x·m0j| + |y·m1j| + |z·m2j| + |m3j|: the tool computes in doubles, "
    "whose rounding of four products and their sum stays below 5·2^-53 of it",
    terms_bound(1e-12),
)
SINGLE = (
    "8·2^-24 of the size of the terms summed: mathutils holds every matrix element and vector coordinate as a float "
    "(2^-24 relative) and multiplies and sums in floats",
    terms_bound(8 * FLOAT_EPSILON),
)
SIX_DIGITS_OUT = (
    "5e-6 of the coordinate itself (plus 1e-12 of the terms): OpenSCAD computes in doubles but its OFF export "
    "writes each coordinate with six significant digits",
    lambda matrix, point, j, want, terms: 5e-6 * abs(want) + 1e-12 * terms,
)


def decimals_cut_bound(matrix, point, j, want, terms):
    return 1e-7 * (abs(point[0]) + abs(point[1]) + abs(point[2]) + 1) + 1e-12 * terms


SEVEN_DECIMALS = (
    "1e-7 of |x| + |y| + |z| + 1 (plus 1e-12 of the terms): Chromium's CSS parser keeps only seven decimals of a "
    "number written without an exponent (0.48292928421421216 reads as 0.4829292; 2.5e-7 or 1e+21 are read "
    "in full), then DOMMatrix computes in doubles",
    decimals_cut_bound,
)
SIX_DIGITS_IN = (
    "5e-6 of the terms summed plus the seven-decimal cut: Chromium writes the computed transform of an element "
    "with six significant digits per element",
    lambda matrix, point, j, want, terms: 5e-6 * terms + decimals_cut_bound(matrix, point, j, want, terms),
)


def axis_lengths_bound(matrix, point, j, want, terms):
    lengths = row_lengths(matrix)
    return 1e-12 * (sum(abs(point[i]) * lengths[i] for i in range(3)) + abs(matrix[3][j]))


RECOMPOSED = (
    "1e-12 of |x|·|row 0| + |y|·|row 1| + |z|·|row 2| + |m3j|: GLTFLoader splits the node's matrix into "
    "translation, rotation quaternion and scale and three.js rebuilds it, in doubles, so an element's error "
    "follows the length of its row rather than its own size",
    axis_lengths_bound,
)


def digits_bound(relative):
    """Each element printed to `relative` of its size, or absolutely for elements below 1."""
    def bound(matrix, point, j, want, terms):
        elements = sum(abs(point[i]) * max(abs(matrix[i][j]), 1.0) for i in range(3)) + max(abs(matrix[3][j]), 1.0)
        return relative * elements + 1e-12 * terms
    return bound


NUMPY_DIGITS = (
    "1e-8 of |x|·max(|m0j|, 1) + |y|·max(|m1j|, 1) + |z|·max(|m2j|, 1) + max(|m3j|, 1): NumPy's repr and str print "
    "at most eight decimals (eight after the point in exponent form)",
    digits_bound(1e-8),
)
OPENSCAD_DIGITS = (
    "5e-6 of the terms summed (plus 1e-12): OpenSCAD's echo prints six significant digits",
    lambda matrix, point, j, want, terms: (5e-6 + 1e-12) * terms,
)
BLENDER_FOUR_DECIMALS = (
    "5e-5 of |x| + |y| + |z| + 1 plus 8·2^-24 of the terms: print() shows four decimals of mathutils' floats",
    lambda matrix, point, j, want, terms: 5e-5 * (abs(point[0]) + abs(point[1]) + abs(point[2]) + 1)
    + 8 * FLOAT_EPSILON * terms,
)


# ---- the other direction: what each tool prints, imported -----------------------------


def numpy_printed(document):
    body = r"""
printed = [[repr(m), str(m), repr(m.tolist())] for m in (eval(t, {"numpy": numpy}) for t in data["forms"])]
print(json.dumps({"version": "NumPy " + numpy.__version__ + ", Python " + sys.version.split()[0], "printed": printed}))
"""
    reply = numpy_reply(document, body)
    kinds = [("repr", NUMPY_DIGITS, True), ("str", NUMPY_DIGITS, True), ("tolist()", DOUBLES, False)]
    return reply["version"], [
        (f"NumPy {label}", "numpy", [p[k] for p in reply["printed"]], tolerance, recognised, document["matrices"])
        for k, (label, tolerance, recognised) in enumerate(kinds)
    ]


def blender_printed(document):
    script = r"""
import json, os, sys
import bpy, mathutils
with open(os.environ["KESTRANE_CONSUMER_INPUT"]) as f:
    data = json.load(f)
printed = [[repr(m), str(m)] for m in (eval(t, {"mathutils": mathutils}) for t in data["forms"])]
print("KESTRANE-RESULT " + json.dumps({"version": "Blender " + bpy.app.version_string, "printed": printed}))
"""
    reply = blender_reply(document, script)
    kinds = [("repr", SINGLE, True), ("print()", BLENDER_FOUR_DECIMALS, True)]
    return reply["version"], [
        (f"Blender {label}", "blender", [p[k] for p in reply["printed"]], tolerance, recognised,
         document["matrices"])
        for k, (label, tolerance, recognised) in enumerate(kinds)
    ]


def openscad_printed(document):
    openscad = tool("openscad")
    version = run([openscad, "--version"]).stderr.strip() or "OpenSCAD (version not printed)"
    with tempfile.TemporaryDirectory() as work:
        scad = os.path.join(work, "echo.scad")
        echo = os.path.join(work, "echo.echo")
        with open(scad, "w") as f:
            for text in forms(document, "openscad")["forms"]:
                # multmatrix(LIST): the list itself, echoed.
                f.write(f"echo({text[len('multmatrix('):-1]});\n")
        run([openscad, "-o", echo, scad])
        with open(echo) as f:
            lines = [line for line in f.read().splitlines() if line.startswith("ECHO:")]
    return version, [("OpenSCAD echo", "openscad", lines, OPENSCAD_DIGITS, True, document["matrices"])]


def three_printed(document):
    node = tool("node")
    if not os.path.isfile(os.path.join(HERE, "node_modules", "three", "package.json")):
        raise Unavailable("the npm package three is not installed: npm ci in tests/consumers (./dev test does it)")
    request = forms(document, "threejs")
    request["mode"] = "print"
    reply = json.loads(run([node, os.path.join(HERE, "three_consumer.mjs")], input=json.dumps(request)).stdout)
    trs = [m for m in document["matrices"] if splits_into_trs(m["matrix"])]
    kept = [k for k, m in enumerate(document["matrices"]) if m in trs]
    kinds = [
        ("three.js elements", "threejs", "elements", DOUBLES, False),
        ("three.js toArray()", "threejs", "toArray", DOUBLES, False),
        ("three.js JSON.stringify(Matrix4)", "threejs", "matrix4", DOUBLES, True),
        ("three.js JSON.stringify(Object3D)", "threejs", "object3d", DOUBLES, True),
        ("GLTFExporter node matrix", "gltf", "gltf_matrix", DOUBLES, True),
    ]
    checks = [
        (label, form, [p[key] for p in reply["printed"]], tolerance, recognised, document["matrices"])
        for label, form, key, tolerance, recognised in kinds
    ]
    checks.append(("GLTFExporter node TRS", "gltf", [reply["printed"][k]["gltf_trs"] for k in kept], RECOMPOSED,
                   True, trs))
    return reply["version"], checks


def css_printed(document):
    """Chromium's computed style of an element given each matrix3d(…), and of one given the
    plane's part of each matrix as matrix(a, b, c, d, e, f)."""
    chromium, version = chromium_version()
    planes = [plane_entry(m, document["points"]) for m in document["matrices"]]
    request = {"forms": forms(document, "css")["forms"],
               "planes": ["matrix(%s)" % ", ".join(repr(x) for x in plane["abcdef"]) for plane in planes]}
    page = """<!DOCTYPE html><html><body><pre id="out"></pre><script>
const data = %s;
function computed(text) {
  const element = document.createElement("div");
  element.style.transform = text;
  document.body.appendChild(element);
  return getComputedStyle(element).transform;
}
document.getElementById("out").textContent = JSON.stringify({
  spatial: data.forms.map(computed), planes: data.planes.map(computed)});
</script></body></html>
""" % json.dumps(request)
    reply = chromium_reply(chromium, page)
    return version, [
        ("computed style of matrix3d()", "css", reply["spatial"], SIX_DIGITS_IN, True, document["matrices"]),
        ("computed style of matrix()", "css", reply["planes"], SIX_DIGITS_IN, True, planes),
    ]


def plane_entry(entry, points):
    """The plane's part of a test matrix, (x, y) -> (a x + c y + e, b x + d y + f) with z kept,
    as a test matrix of its own."""
    m = entry["matrix"]
    a, b, c, d, e, f = m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]
    plane = [[a, b, 0, 0], [c, d, 0, 0], [0, 0, 1, 0], [e, f, 0, 1]]
    images, sizes = [], []
    for x, y, z in points:
        images.append([x * a + y * c + z * 0 + e, x * b + y * d + z * 0 + f, x * 0 + y * 0 + z * 1 + 0])
        sizes.append([abs(x * a) + abs(y * c) + abs(e), abs(x * b) + abs(y * d) + abs(f), abs(z)])
    return {"name": entry["name"] + " (plane)", "matrix": plane, "images": images, "term_sizes": sizes,
            "abcdef": [a, b, c, d, e, f]}


def mapped_by(matrix, points):
    return [[x * matrix[0][j] + y * matrix[1][j] + z * matrix[2][j] + matrix[3][j] for j in range(3)]
            for x, y, z in points]


def check_printed(consumer, document, import_driver):
    printers = {"numpy": numpy_printed, "blender": blender_printed, "openscad": openscad_printed,
                "threejs": three_printed, "css": css_printed}
    if consumer == "gltf":
        version, checks = three_printed(document)
        checks = [c for c in checks if c[1] == "gltf"]
    elif consumer in printers:
        version, checks = printers[consumer](document)
    else:
        raise SystemExit(f"no printing consumer {consumer}")
    print(f"  version: {version}")
    failures = []
    points = document["points"]
    for label, form, texts, tolerance, recognised, matrices in checks:
        request = {"readings": [{"form": form, "text": text} for text in texts]}
        replies = json.loads(run([import_driver], input=json.dumps(request)).stdout)["readings"]
        images = []
        for entry, text, reply in zip(matrices, texts, replies):
            if "error" in reply:
                failures.append(f"{label}: {entry['name']}: {reply['error']} in {text!r}")
                images.append([[math.nan] * 3 for _ in points])
                continue
            # Under auto the tool's wrapper names the form, or the bare list is refused.
            if recognised and reply.get("auto") != reply["matrix"]:
                failures.append(f"{label}: {entry['name']}: auto read {reply.get('auto_error', reply.get('auto'))}")
            if not recognised and "ambiguous" not in reply.get("auto_error", "") and "row or column" not in reply.get(
                    "auto_error", ""):
                failures.append(f"{label}: {entry['name']}: a bare list was not refused under auto")
            images.append(mapped_by(reply["matrix"], points))
        failures += compare(f"{label} imported as {form}", matrices, points, images, tolerance)
    return failures


# ---- between axes: Blender's z up, its glTF exporter's y up, three.js reading that ----


BLENDER_GLTF_SCRIPT = r"""
import json, os, sys
import bpy, mathutils
with open(os.environ["KESTRANE_CONSUMER_INPUT"]) as f:
    data = json.load(f)
bpy.ops.wm.read_factory_settings(use_empty=True)
mesh = bpy.data.meshes.new("kestrane")
mesh.from_pydata([(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)], [], [(0, 1, 2), (0, 2, 3), (0, 3, 1), (1, 3, 2)])
objects = []
for k, text in enumerate(data["forms"]):
    placed = bpy.data.objects.new("kestrane_%d" % k, mesh)
    bpy.context.scene.collection.objects.link(placed)
    placed.matrix_world = eval(text, {"mathutils": mathutils})
    objects.append(placed)
bpy.context.view_layer.update()
printed = [[repr(o.matrix_world), str(o.matrix_world)] for o in objects]
path = os.path.join(os.path.dirname(os.environ["KESTRANE_CONSUMER_INPUT"]), "scene.gltf")
bpy.ops.export_scene.gltf(filepath=path, export_format="GLTF_EMBEDDED", export_yup=True)
with open(path) as f:
    gltf = f.read()
print("KESTRANE-RESULT " + json.dumps({"version": "Blender " + bpy.app.version_string, "printed": printed,
                                       "gltf": gltf}))
"""

BLENDER_PRINTED_REPR = (
    "8·2^-24 of the length of the element's column (a translation: of the translation): the exporter splits "
    "Blender's float matrix into a float translation, rotation quaternion and scale, which the node holds",
    8 * FLOAT_EPSILON, 0.0,
)
BLENDER_PRINTED_STR = (
    "5e-5 plus 8·2^-24 of the length of the element's column: print() shows four decimals of each element, and "
    "the exporter's float translation, rotation and scale",
    8 * FLOAT_EPSILON, 5e-5,
)


def composed_node(node):
    """A glTF node's matrix, column vectors, rows of the 4×4: its "matrix" (column-major) or
    T · R · S of its "translation", "rotation" (x, y, z, w) and "scale", composed here in doubles."""
    if "matrix" in node:
        m = node["matrix"]
        return [[m[4 * j + i] for j in range(4)] for i in range(4)]
    tx, ty, tz = node.get("translation", [0, 0, 0])
    x, y, z, w = node.get("rotation", [0, 0, 0, 1])
    sx, sy, sz = node.get("scale", [1, 1, 1])
    r = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
         [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
         [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]
    scale = [sx, sy, sz]
    rows = [[r[i][j] * scale[j] for j in range(3)] + [t] for i, t in enumerate((tx, ty, tz))]
    return rows + [[0, 0, 0, 1]]


def numbers_in(text):
    return [float(x) for x in re.findall(r"-?\d+(?:\.\d*)?(?:[eE][-+]?\d+)?", text)]


def gltf_member_matrix(text):
    """kestrane-cli's `"matrix": [...]`, column-major, as the rows of the column-vector 4×4."""
    m = numbers_in(text)
    if len(m) != 16:
        raise RuntimeError(f"not a glTF matrix: {text!r}")
    return [[m[4 * j + i] for j in range(4)] for i in range(4)]


def column_major_rows(elements):
    return [[elements[4 * j + i] for j in range(4)] for i in range(4)]


def compare_node(label, name, want, got, tolerance):
    """Each element of `got` against `want` (both rows of a column-vector 4×4) within
    relative × the length of its column of `want`'s linear part (a translation: of the
    translation) + absolute. Returns the failures and the largest share of a bound used."""
    reason, relative, absolute = tolerance
    lengths = [math.sqrt(sum(want[i][j] ** 2 for i in range(3))) for j in range(4)]
    failures, worst = [], 0.0
    for i in range(4):
        for j in range(4):
            allowed = relative * lengths[j] + absolute if i < 3 else 0.0
            error = abs(got[i][j] - want[i][j])
            if not (error <= allowed):
                failures.append(f"{label}: {name}: element ({i}, {j}): Kestrane {got[i][j]!r}, the tool "
                                f"{want[i][j]!r}, error {error:.3g} > {allowed:.3g}")
            elif allowed > 0:
                worst = max(worst, error / allowed)
    return failures, worst


def check_axes(document, cli):
    """Blender's matrix_world, printed, through kestrane-cli into the scene's axes and out into glTF's,
    against the node Blender's own exporter writes and the matrixWorld three.js's GLTFLoader reads."""
    kept = [m for m in document["matrices"] if splits_into_trs(m["matrix"])]
    for m in document["matrices"]:
        if m not in kept:
            print(f"  left out: {m['name']}: an object's matrix_world holds no shear, nor does a glTF node")
    reply = blender_reply({**document, "matrices": kept}, BLENDER_GLTF_SCRIPT)
    gltf = json.loads(reply["gltf"])
    nodes = {node.get("name"): node for node in gltf["nodes"]}
    print(f"  version: {reply['version']}, {gltf['asset'].get('generator', 'glTF exporter')}")

    def kestrane(*arguments, text):
        return run([cli, *arguments, "-"], input=text).stdout.strip()

    failures = []
    three_forms, names, wants = [], [], []
    for kind, tolerance in ((0, BLENDER_PRINTED_REPR), (1, BLENDER_PRINTED_STR)):
        label = "Blender " + ("repr" if kind == 0 else "print()")
        print(f"  {label} through import blender --axes, export gltf --axes: tolerance {tolerance[0]}")
        for k, entry in enumerate(kept):
            name = f"kestrane_{k}"
            scene = kestrane("import", "blender", "--axes", "--exact", text=reply["printed"][k][kind])
            node = composed_node(nodes[name])
            found, worst = compare_node(label, entry["name"], node,
                                        gltf_member_matrix(kestrane("export", "gltf", "--axes", text=scene)),
                                        tolerance)
            failures += found
            print(f"    {entry['name']}: largest error {worst:.3g} of the tolerance")
            three_forms.append(kestrane("export", "threejs", "--axes", text=scene))
            names.append(name)
            wants.append((label, entry["name"], tolerance))

    node = tool("node")
    if not os.path.isfile(os.path.join(HERE, "node_modules", "three", "package.json")):
        raise Unavailable("the npm package three is not installed: npm ci in tests/consumers (./dev test does it)")
    request = {"mode": "nodes", "gltf": reply["gltf"], "names": names, "forms": three_forms}
    three = json.loads(run([node, os.path.join(HERE, "three_consumer.mjs")], input=json.dumps(request)).stdout)
    print(f"  {three['version']}: GLTFLoader's matrixWorld of Blender's node against export threejs --axes")
    for (label, matrix_name, tolerance), loaded, evaluated in zip(wants, three["loaded"], three["evaluated"]):
        found, worst = compare_node(f"{label}, three.js", matrix_name, column_major_rows(loaded),
                                    column_major_rows(evaluated), tolerance)
        failures += found
        print(f"    {label}, {matrix_name}: largest error {worst:.3g} of the tolerance")
    return failures


def document_images(document):
    return [m["images"] for m in document["matrices"]]


def forms(document, name, matrices=None):
    chosen = matrices if matrices is not None else document["matrices"]
    return {"points": document["points"], "forms": [m["forms"][name] for m in chosen]}


def row_lengths(matrix):
    return [math.sqrt(sum(x * x for x in matrix[i][:3])) for i in range(3)]


def splits_into_trs(matrix):
    """glTF takes only node matrices that split into translation, rotation and scale: the
    rows of the linear part (the columns of the tool's matrix) must be orthogonal."""
    rows = [matrix[i][:3] for i in range(3)]
    lengths = row_lengths(matrix)
    return all(
        abs(sum(a * b for a, b in zip(rows[i], rows[k]))) <= 1e-12 * lengths[i] * lengths[k]
        for i in range(3)
        for k in range(i + 1, 3)
    )


def compare(label, matrices, points, images, tolerance):
    """Prints the largest error against its bound for each matrix; returns the failures."""
    reason, bound = tolerance
    print(f"  {label}: tolerance {reason}")
    failures = []
    for entry, got_images in zip(matrices, images):
        worst = 0.0
        for p, point in enumerate(points):
            want_point, got_point, term_sizes = entry["images"][p], got_images[p], entry["term_sizes"][p]
            for j in range(3):
                want, got = want_point[j], got_point[j]
                if got is None:  # JSON writes NaN and the infinities as null
                    got = math.nan
                allowed = bound(entry["matrix"], point, j, want, term_sizes[j])
                error = abs(got - want)
                if not (error <= allowed):  # also catches NaN
                    failures.append(
                        f"{entry['name']}: point {point} coordinate {j}: Kestrane {want!r}, {label} {got!r}, "
                        f"error {error:.3g} > {allowed:.3g}"
                    )
                elif allowed > 0:
                    worst = max(worst, error / allowed)
        print(f"    {entry['name']}: largest error {worst:.3g} of the tolerance")
    return failures


def check(consumer, document):
    matrices, points = document["matrices"], document["points"]
    if consumer == "numpy":
        version, images = numpy_consumer(document)
        checks = [("NumPy", matrices, images, DOUBLES)]
    elif consumer == "openscad":
        version, images = openscad_consumer(document)
        checks = [("OpenSCAD OFF", matrices, images, SIX_DIGITS_OUT)]
    elif consumer == "blender":
        version, images = blender_consumer(document)
        checks = [("Blender mathutils", matrices, images, SINGLE)]
    elif consumer == "threejs":
        version, images = three_consumer(document, "threejs")
        checks = [("three.js Matrix4", matrices, images, DOUBLES)]
    elif consumer == "css":
        version, direct, styled = css_consumers(document)
        checks = [
            ("DOMMatrix(text)", matrices, direct, SEVEN_DECIMALS),
            ("computed style", matrices, styled, SIX_DIGITS_IN),
        ]
    elif consumer in ("gltf", "gltf-trs"):
        kept = [m for m in matrices if splits_into_trs(m["matrix"])]
        for m in matrices:
            if m not in kept:
                print(f"  left out: {m['name']}: glTF takes only matrices that split into translation, rotation "
                      "and scale, and GLTFLoader rebuilds the node from those parts")
        # gltf-trs writes the node's members "translation", "rotation" and "scale" instead of "matrix".
        version, images = three_consumer({**document, "matrices": kept}, "gltf", consumer)
        checks = [("GLTFLoader node", kept, images, RECOMPOSED)]
    else:
        raise SystemExit(f"no consumer {consumer}")
    print(f"  version: {version}")
    failures = []
    for label, chosen, got, tolerance in checks:
        failures += compare(label, chosen, points, got, tolerance)
    return failures


def reason_note(reason_dir, consumer):
    """Where a check that cannot run says why, for the test run's summary; none from before."""
    note = os.path.join(reason_dir, f"consumer_{consumer.replace('-', '_')}.txt")
    os.makedirs(reason_dir, exist_ok=True)
    if os.path.exists(note):
        os.remove(note)
    return note


def unavailable(what, missing, note):
    """The exit status of a check that cannot run: a failure under CI, where a missing proof
    must not pass, else skipped with the reason in the note."""
    if os.environ.get("CI"):
        print(f"FAILED: {what} cannot run: {missing} (CI is set, so a missing proof fails)")
        return 1
    with open(note, "w") as f:
        f.write(f"{missing}\n")
    print(f"SKIPPED: {missing}")
    return SKIPPED


def main():
    consumer, driver, reason_dir = sys.argv[1:4]
    note = reason_note(reason_dir, consumer)
    document = json.loads(run([driver]).stdout)
    print(f"consumer {consumer}: {len(document['matrices'])} matrices, {len(document['points'])} points")
    try:
        if consumer.startswith("printed-"):
            failures = check_printed(consumer[len("printed-"):], document, sys.argv[4])
        elif consumer == "axes":
            failures = check_axes(document, sys.argv[4])
        else:
            failures = check(consumer, document)
    except Unavailable as missing:
        return unavailable(consumer, missing, note)
    for failure in failures:
        print("FAILED: " + failure)
    print(f"{consumer}: {'FAILED' if failures else 'passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
