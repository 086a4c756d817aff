#include "engine/elementary.h"

#include <cmath>
#include <initializer_list>

#include "engine/composition.h"

namespace kestrane {

namespace {

void SetStepIdentity(State& s) { s.StepMatrix = kIdentity; }

// A factor that is the identity but for the given elements, which take pass00,
// pass01 and pass02 in that order.
struct Placement {
    int i, j;
};

void ApplyPlaced(State& s, std::initializer_list<Placement> places) {
    SetStepIdentity(s);
    const double parameters[3] = {s.pass00, s.pass01, s.pass02};
    const double* parameter = parameters;
    for (const Placement& p : places) s.StepMatrix[p.i][p.j] = *parameter++;
    MatrixMultiply(s);
}

// One plane rotation: (p, p) and (q, q) take the cosine, (p, q) the sine, (q, p) its negation.
void ApplyPlaneRotation(State& s, double angle, int p, int q) {
    SetStepIdentity(s);
    const double c = std::cos(angle);
    const double sn = std::sin(angle);
    s.StepMatrix[p][p] = c;
    s.StepMatrix[p][q] = sn;
    s.StepMatrix[q][p] = -sn;
    s.StepMatrix[q][q] = c;
    MatrixMultiply(s);
}

}  // namespace

void ApplyScale(State& s) { ApplyPlaced(s, {{0, 0}, {1, 1}, {2, 2}}); }

void ApplyTranslate(State& s) { ApplyPlaced(s, {{3, 0}, {3, 1}, {3, 2}}); }

void ApplyShearXY(State& s) { ApplyPlaced(s, {{2, 0}, {2, 1}}); }

void ApplyShearXZ(State& s) { ApplyPlaced(s, {{1, 0}, {1, 2}}); }

void ApplyShearYZ(State& s) { ApplyPlaced(s, {{0, 1}, {0, 2}}); }

void ApplyRotate(State& s) {
    // Read all three first: nothing below writes the parameters, but keep the order obvious.
    const double alpha = s.pass00;
    const double beta = s.pass01;
    const double gamma = s.pass02;
    ApplyPlaneRotation(s, alpha, 1, 2);  // about X: (1,2) = sin, (2,1) = -sin
    ApplyPlaneRotation(s, beta, 2, 0);   // about Y: (2,0) = sin, (0,2) = -sin
    ApplyPlaneRotation(s, gamma, 0, 1);  // about Z: (0,1) = sin, (1,0) = -sin
}

}  // namespace kestrane
