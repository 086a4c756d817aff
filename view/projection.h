#pragma once

// What the preview draws, without any window: points mapped through the matrix, a
// turnable three-quarter orthographic view of them, and the words for the determinant.

#include <array>
#include <string>

#include "engine/state.h"

namespace kestrane {

struct Vec3 {
    double x, y, z;
};

struct Vec2 {
    double x, y;
};

// (x, y, z, 1) · M: the row-vector convention of the whole program.
Vec3 MapPoint(const Matrix& m, const Vec3& p);

// The determinant of the linear part (rows and columns 0 to 2).
double Determinant(const Matrix& m);

// An orthographic camera: the scene is turned by yaw about the vertical Y axis, then by
// pitch about the horizontal axis, and drawn with `scale` pixels per unit around `center`.
struct Camera {
    double yaw = -0.6;     // radians
    double pitch = 0.45;   // radians; positive looks down on the scene
    double scale = 100;    // pixels per unit
    Vec3 target{0, 0, 0};  // the scene point drawn at `center`
    Vec2 center{0, 0};     // pixels, y downwards
};

// Where a scene point lands on the screen, in pixels with y downwards.
Vec2 Project(const Camera& camera, const Vec3& p);

// The eight corners of the unit cube from (0, 0, 0) to (1, 1, 1).
std::array<Vec3, 8> UnitCubeCorners();

// A camera with the given turn that fits the transformed unit cube and axes into a view
// of width × height pixels, with a margin.
Camera FitCamera(const Matrix& m, double width, double height, double yaw, double pitch);

// "Determinant 1", and "Mirror image" or "Singular" before it where that applies.
std::string DeterminantCaption(double determinant);

}  // namespace kestrane
