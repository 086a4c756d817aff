#pragma once

// What the preview draws, without any window: points mapped through the matrix, a
// turnable three-quarter orthographic view of them, the lines of the picture clipped to
// the view, and the words for the determinant. Every finite matrix gives finite numbers
// here, however large or small its elements.

#include <array>
#include <optional>
#include <string>

#include "engine/point.h"
#include "engine/state.h"

namespace kestrane {

struct Vec2 {
    double x, y;
};

// The preview works in scene units, not in the world units of MapPoint, which overflows
// for elements near the largest double. Scene units are world units divided by
// kSceneUnit, a power of two so that the division is exact: the image of any point of the
// unit cube under a finite matrix, and the sums and turns of such images, then stay below
// the largest double.
inline constexpr double kSceneUnit = 256;

// MapPoint(m, p) / kSceneUnit, computed without overflow.
Vec3 ScenePoint(const Matrix& m, const Vec3& p);

// An orthographic camera: the scene is turned by yaw about the vertical Y axis, then by
// pitch about the horizontal axis, and drawn with `scale` pixels per unit around `center`.
struct Camera {
    double yaw = -0.6;     // radians
    double pitch = 0.45;   // radians; positive looks down on the scene
    double scale = 100;    // pixels per world unit
    Vec3 target{0, 0, 0};  // the point drawn at `center`, in scene units
    Vec2 center{0, 0};     // pixels, y downwards
};

// The pitch stays short of straight up or down, so the view never flips.
inline constexpr double kPitchLimit = 1.5;

// The camera's scale in pixels per world unit always lies within these bounds, so that the
// view's size in scene units and every pixel position computed from it stay finite.
inline constexpr double kMinScale = 1e-300;
inline constexpr double kMaxScale = 1e300;

// How far the wheel zooms from the fitted scale, either way.
inline constexpr double kZoomRange = 1000;

// The scale clamped to the zoom range around the fitted scale and to the absolute bounds.
double ClampZoom(double scale, double fitted);

// Where a scene point lands on the screen, in pixels with y downwards. For world points
// with elements far below the largest double (what tests and ordinary matrices give).
Vec2 Project(const Camera& camera, const Vec3& worldPoint);

// The eight corners of the unit cube from (0, 0, 0) to (1, 1, 1).
std::array<Vec3, 8> UnitCubeCorners();

// A camera with the given turn that frames the unit cube and the axes both before the
// matrix (the identity) and after it into a view of width × height pixels, with a margin.
// Where that would need a scale below kMinScale, or would draw the cube after smaller than
// kSmallestCubePixels with the cube before outside a view framed on it (far away), the
// camera frames the cube after the matrix alone; where even that would need a scale below
// kMinScale, it has kMinScale and aims at where the origin moves to.
struct Fit {
    Camera camera;
    enum class Shown { BothCubes, CubeAfterAlone, PartOfTheCubeAfter } shown = Shown::BothCubes;
};
Fit FitCamera(const Matrix& m, double width, double height, double yaw, double pitch);

// A cube drawn smaller than this across, in pixels, shows no shape.
inline constexpr double kSmallestCubePixels = 2;

// Whether the cube after the matrix, with its axes, lies wholly in a view of width × height
// under the camera, at least kSmallestCubePixels across; true for a matrix that is not
// drawn (an element not finite).
bool CubeInSight(const Matrix& m, const Camera& camera, double width, double height);

// Where the cube before lies from the cube after, for a view framed on the cube after alone:
// "the cube before is 1e+06 away, to the lower left" (the distance of their centres, in
// three significant digits; the direction on the screen).
std::string WhereTheCubeBeforeIs(const Matrix& m, const Camera& camera);

// An axis-aligned rectangle and a line segment, in pixels or in the camera's plane.
struct Box {
    double minX, minY, maxX, maxY;
};
struct Segment {
    Vec2 a, b;
};

// The part of a segment inside the box (edges included), or nothing. Finite input gives
// finite output, whatever the magnitudes; a cut end lies on its side of the box exactly
// and on the line within rounding of the endpoints' magnitudes.
std::optional<Segment> ClipSegment(const Segment& s, const Box& box);

// The lines and points of the preview in pixels, already clipped to the view grown by
// kClipMargin on every side: what is missing lies outside the view.
inline constexpr double kClipMargin = 8;
struct Picture {
    struct Solid {
        std::array<std::optional<Segment>, 12> edges;  // the edges of kCubeEdges
        std::array<std::optional<Segment>, 3> axes;    // origin to the X, Y and Z tips
        std::optional<Vec2> origin;
        std::array<std::optional<Vec2>, 3> tips;
    };
    Solid before, after;
};
Picture Draw(const Matrix& m, const Camera& camera, double width, double height);

// The edges of the unit cube as pairs of corner indices (bit 0 = x, 1 = y, 2 = z).
inline constexpr int kCubeEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// The determinant of the linear part (rows and columns 0 to 2) as scaled · 2^exponent,
// computed on the rows each divided by a power of two that brings its largest element into
// [0.5, 1): no overflow, no underflow of the result, and for every matrix whose determinant
// is a normal double, exactly the value the plain cofactor expansion gives.
//
// `singular` (rank below 3): |scaled| <= kSingularTolerance. The rounding of the three-term
// expansion on rows of elements below 1 stays under 16 ε, so every singular matrix of any
// magnitude lands here, even where rounding leaves a nonzero value, and so does one whose
// rows, each scaled to its largest element, span a volume below what rounding can tell.
struct DeterminantValue {
    double scaled = 0;
    int exponent = 0;
    bool singular = false;
    bool finite = true;  // false: some element of the linear part is infinite or NaN
};
inline constexpr double kSingularTolerance = 16 * 2.220446049250313e-16;
DeterminantValue ScaledDeterminant(const Matrix& m);

// scaled · 2^exponent as text: the grid's number text where the value is a normal double,
// otherwise 12 significant digits and a decimal exponent of any size ("1e+600", "-2.5e-400").
std::string ScaledNumberText(double scaled, int exponent);

// "Determinant 1", with "Mirror image: " or "Singular: " before it where that applies;
// a singular matrix whose rounding left a nonzero value reads "Singular: Determinant about 0".
std::string DeterminantCaption(const Matrix& m);

}  // namespace kestrane
