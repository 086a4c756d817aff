// Prints, as one JSON document, the test points and for each test matrix its sixteen
// numbers, every export form's text and where Kestrane maps each point, (x, y, z, 1) · M,
// with the size of the terms summed for each coordinate (what rounding errors scale with).

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "engine/axis.h"
#include "engine/elementary.h"
#include "engine/point.h"
#include "text/display_text.h"
#include "text/form_table.h"

namespace kestrane {
namespace {

// Exact in single precision as well, so that a tool that holds points as floats (a glTF
// buffer, Blender) gets the very points Kestrane maps.
const Vec3 kPoints[] = {{0, 0, 0},
                        {1, 0, 0},
                        {0, 1, 0},
                        {0, 0, 1},
                        {0.5, -2.25, 3.125},
                        {-7.375, 12.5, 0.015625},
                        {1000, -0.001953125, 42}};

struct Step {
    void (*apply)(State&);
    double a, b, c, d = 0;
};

// The matrix the commands compose from the identity, step by step.
Matrix Composed(std::initializer_list<Step> steps) {
    State s;
    s.CurrentMatrix = kIdentity;
    for (const Step& step : steps) {
        s.pass00 = step.a;
        s.pass01 = step.b;
        s.pass02 = step.c;
        s.pass03 = step.d;
        step.apply(s);
    }
    return s.CurrentMatrix;
}

void ApplyAxisRotateStep(State& s) { ApplyAxisRotate(s); }

struct TestMatrix {
    const char* name;
    Matrix m;
};

std::vector<TestMatrix> TestMatrices() {
    constexpr double pi = std::numbers::pi;
    return {
        {"quarter turn about Z", Composed({{ApplyRotate, 0, 0, pi / 2}})},
        {"rotation about (1, 2, 3), translation",
         Composed({{ApplyAxisRotateStep, 1, 2, 3, 0.7}, {ApplyTranslate, 1.5, -2, 3.25}})},
        {"mirror, rotation, translation",
         Composed({{ApplyScale, 1, -1, 1}, {ApplyRotate, pi / 6, -0.4, 1.1}, {ApplyTranslate, -4, 0.25, 9}})},
        {"shears, translation",
         Composed({{ApplyShearXY, 0.5, -0.25, 0}, {ApplyShearYZ, 1.5, 0.3, 0}, {ApplyTranslate, 2, 3, -1}})},
        {"general", {{{0.31, -1.7, 2.05, 0}, {4.4, 0.123, -0.9, 0}, {-2.6, 3.3, 0.77, 0}, {5.5, -6.25, 7.125, 1}}}},
        {"wide range: mirror scale, rotation, far translation",
         Composed({{ApplyScale, 2.5e-7, 4e6, -3}, {ApplyRotate, 0, 0.35, 0}, {ApplyTranslate, 1e21, -3e-9, 0.5}})},
    };
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        if (c == '\n') {
            quoted += "\\n";
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::string Numbers(std::initializer_list<double> numbers) {
    std::string text = "[";
    for (const double x : numbers) {
        if (text.size() > 1) text += ", ";
        text += ShortestText(x);
    }
    return text + "]";
}

// |x · m0j| + |y · m1j| + |z · m2j| + |m3j| for each coordinate j.
Vec3 TermSizes(const Matrix& m, const Vec3& p) {
    double size[3];
    for (int j = 0; j < 3; ++j)
        size[j] = std::fabs(p.x * m[0][j]) + std::fabs(p.y * m[1][j]) + std::fabs(p.z * m[2][j]) + std::fabs(m[3][j]);
    return {size[0], size[1], size[2]};
}

void Print() {
    std::string json = "{\"points\": [";
    for (const Vec3& p : kPoints) json += (&p == kPoints ? "" : ", ") + Numbers({p.x, p.y, p.z});
    json += "],\n \"matrices\": [";
    bool firstMatrix = true;
    for (const TestMatrix& t : TestMatrices()) {
        json += firstMatrix ? "\n  " : ",\n  ";
        firstMatrix = false;
        json += "{\"name\": " + Quoted(t.name) + ",\n   \"matrix\": [";
        for (int i = 0; i < 4; ++i) json += (i ? ", " : "") + Numbers({t.m[i][0], t.m[i][1], t.m[i][2], t.m[i][3]});
        json += "],\n   \"forms\": {";
        bool firstForm = true;
        for (const ExportForm& form : ExportForms()) {
            json += (firstForm ? "" : ", ") + Quoted(form.name) + ": " + Quoted(form.write(t.m));
            firstForm = false;
        }
        json += "},\n   \"images\": [";
        for (const Vec3& p : kPoints) {
            const Vec3 q = MapPoint(t.m, p);
            json += (&p == kPoints ? "" : ", ") + Numbers({q.x, q.y, q.z});
        }
        json += "],\n   \"term_sizes\": [";
        for (const Vec3& p : kPoints) {
            const Vec3 s = TermSizes(t.m, p);
            json += (&p == kPoints ? "" : ", ") + Numbers({s.x, s.y, s.z});
        }
        json += "]}";
    }
    json += "]}\n";
    std::fputs(json.c_str(), stdout);
}

}  // namespace
}  // namespace kestrane

int main() {
    kestrane::Print();
    return 0;
}
