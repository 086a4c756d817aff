#!/usr/bin/python3
"""Checks kestrane-cli tween's middle against SciPy: for random pairs of matrices (stretch,
turn and move, mirrored pairs among them), the text tween writes, composed by kestrane-cli at
clock 0.25, 0.5 and 0.75, must have SciPy's polar stretch equal to the linear interpolation of
the ends' stretches, its rotation equal to scipy.spatial.transform.Slerp between the ends'
rotations, and its translation the linear interpolation.

    check_tween.py KESTRANE_CLI REASON_DIR

Points are row vectors in Kestrane, so a matrix M here is SciPy's transposed: SciPy's
Rotation takes the rotation R as R.T, and scipy.linalg.polar(L, side="left") gives L = S · R
with S first, as the tween splits it. A mirrored pair is split as −(S · R) of −L. Without SciPy
the check exits with 77 (skipped), after writing the reason to REASON_DIR/consumer_tween.txt;
with CI set it fails instead.
"""

import random
import sys
from concurrent.futures import ThreadPoolExecutor

import check_consumers  # beside this file: the consumers' shared running and skipping

PAIRS = 300
CLOCKS = (0.25, 0.5, 0.75)
BOUND = 1e-9  # a share of the ends' sizes: the text's numbers are rounded to about 1e-11


def run(command):
    return check_consumers.run(command, timeout=60).stdout


def matrix_text(m):
    return "matrix <" + ", ".join(repr(float(m[i][j])) for i in range(4) for j in range(3)) + ">"


def read_matrix(text, numpy):
    inner = text[text.index("<") + 1:text.rindex(">")]
    numbers = [float(n) for n in inner.split(",")]
    m = numpy.identity(4)
    m[:, :3] = numpy.array(numbers).reshape(4, 3)
    return m


def random_end(rng, numpy, Rotation, mirrored):
    factors = [2.0 ** rng.uniform(-2, 2) for _ in range(3)]
    if mirrored:
        factors[0] = -factors[0]
    first = Rotation.random(random_state=rng.randrange(2**32)).as_matrix()
    second = Rotation.random(random_state=rng.randrange(2**32)).as_matrix()
    m = numpy.identity(4)
    m[:3, :3] = first @ numpy.diag(factors) @ second
    m[3, :3] = [rng.uniform(-10, 10) for _ in range(3)]
    return m


def polar(linear, numpy, scipy_linalg):
    """S, R with linear = S · R; for a mirror, of −linear, S negated."""
    sign = -1.0 if numpy.linalg.det(linear) < 0 else 1.0
    rotation, stretch = scipy_linalg.polar(sign * linear, side="left")
    return sign * stretch, rotation


def check_pair(kestrane, ends, modules):
    numpy, scipy_linalg, Rotation, Slerp = modules
    start, end = ends
    text = run([kestrane, "tween", matrix_text(start), matrix_text(end)]).strip()
    s0, r0 = polar(start[:3, :3], numpy, scipy_linalg)
    s1, r1 = polar(end[:3, :3], numpy, scipy_linalg)
    slerp = Slerp([0, 1], Rotation.from_matrix([r0.T, r1.T]))
    size = max(numpy.abs(start).max(), numpy.abs(end).max())
    failures = []
    for c in CLOCKS:
        m = read_matrix(run([kestrane, "compose", "--exact", "--clock", repr(c), text]), numpy)
        stretch, rotation = polar(m[:3, :3], numpy, scipy_linalg)
        expected_rotation = slerp([c]).as_matrix()[0].T
        expected_stretch = s0 + (s1 - s0) * c
        expected_translation = start[3, :3] + (end[3, :3] - start[3, :3]) * c
        for what, got, expected, scale in (("rotation", rotation, expected_rotation, 1.0),
                                           ("stretch", stretch, expected_stretch, size),
                                           ("translation", m[3, :3], expected_translation, size)):
            error = numpy.abs(got - expected).max()
            if not error <= BOUND * scale:
                failures.append(f"{what} at clock {c} off by {error:.3g} for {text}\n"
                                f"  FROM {matrix_text(start)}\n  TO {matrix_text(end)}")
    return failures


def main():
    kestrane, reason_dir = sys.argv[1:3]
    note = check_consumers.reason_note(reason_dir, "tween")
    try:
        import numpy
        import scipy
        import scipy.linalg as scipy_linalg
        from scipy.spatial.transform import Rotation, Slerp
    except ImportError as error:
        return check_consumers.unavailable("tween", f"scipy is not installed for /usr/bin/python3 ({error})", note)
    rng = random.Random(26)
    modules = (numpy, scipy_linalg, Rotation, Slerp)
    pairs = []
    for n in range(PAIRS):
        mirrored = n % 4 == 3
        pairs.append((random_end(rng, numpy, Rotation, mirrored), random_end(rng, numpy, Rotation, mirrored)))
    with ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda ends: check_pair(kestrane, ends, modules), pairs))
    failures = [f for result in results for f in result]
    print(f"tween: {PAIRS} pairs at clocks {', '.join(map(str, CLOCKS))} against SciPy {scipy.__version__}'s Slerp")
    for failure in failures[:20]:
        print("FAILED: " + failure)
    print(f"tween: {'FAILED (' + str(len(failures)) + ')' if failures else 'passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
