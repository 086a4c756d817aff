#include "scene/statement_writer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "command_runner.h"
#include "engine/elementary.h"
#include "scene/statement_reader.h"

namespace kestrane {
namespace {

using testing::RunTyped;
using testing::Typed;

using Steps = std::initializer_list<std::pair<Command, std::initializer_list<Typed>>>;

Matrix Made(Steps steps) {
    State s;
    s.CurrentMatrix = kIdentity;
    for (const auto& [command, typed] : steps) EXPECT_EQ(RunTyped(s, command, typed), CommandResult::Composed);
    return s.CurrentMatrix;
}

// The engine's Rotate with radians from the double nearest π, as the reader turns them.
Matrix ExactRotation(double a, double b, double c) {
    State s;
    s.CurrentMatrix = kIdentity;
    s.pass00 = a * std::numbers::pi / 180, s.pass01 = b * std::numbers::pi / 180, s.pass02 = c * std::numbers::pi / 180;
    ApplyRotate(s);
    return s.CurrentMatrix;
}

Matrix WithElement(Matrix m, int i, int j, double x) {
    m[i][j] = x;
    return m;
}

// What the writer promises: every element within 1e-10, relative for elements above 1.
void ExpectReadsBack(const std::string& text, const Matrix& m, const std::string& what) {
    const StatementReading reading = ReadStatements(text);
    ASSERT_TRUE(reading.ok()) << what << ": " << text << ": " << ErrorText(*reading.error);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            ASSERT_LE(std::fabs(reading.step[i][j] - m[i][j]), 1e-10 * std::fmax(1, std::fabs(m[i][j])))
                << what << ": " << text << " (" << i << ", " << j << ")";
}

// The same promise measured in rows: every element within 1e-10 of its row's size (the
// largest magnitude among the row's three elements), so that it holds for small matrices too.
void ExpectReadsBackInRows(const std::string& text, const Matrix& m, const std::string& what) {
    const StatementReading reading = ReadStatements(text);
    ASSERT_TRUE(reading.ok()) << what << ": " << text << ": " << ErrorText(*reading.error);
    for (int i = 0; i < 4; ++i) {
        const double size = std::fmax(std::fabs(m[i][0]), std::fmax(std::fabs(m[i][1]), std::fabs(m[i][2])));
        for (int j = 0; j < 4; ++j)
            ASSERT_LE(std::fabs(reading.step[i][j] - m[i][j]), 1e-10 * size)
                << what << ": " << text << " (" << i << ", " << j << ")";
    }
}

struct Case {
    const char* name;
    Matrix m;
    const char* text;
};

TEST(StatementText, WritesTheShortestStatements) {
    const Case cases[] = {
        {"identity", kIdentity, "// identity: no transformation"},
        {"identity but for rounding", WithElement(kIdentity, 0, 1, 1e-17), "// identity: no transformation"},
        {"translation", Made({{Command::Translate, {{0, "1"}, {1, "-2.5"}, {2, "3"}}}}), "translate <1, -2.5, 3>"},
        {"large translation", Made({{Command::Translate, {{0, "1e20"}}}}), "translate <1e20, 0, 0>"},
        {"uniform translation", Made({{Command::Translate, {{0, "5"}, {1, "5"}, {2, "5"}}}}), "translate 5"},
        {"uniform scale", Made({{Command::Scale, {{0, "2"}, {1, "2"}, {2, "2"}}}}), "scale 2"},
        {"scale", Made({{Command::Scale, {{0, "2"}, {1, "3"}, {2, "0.5"}}}}), "scale <2, 3, 0.5>"},
        {"small scale", Made({{Command::Scale, {{0, "0.0001"}, {1, "1e-7"}, {2, "3"}}}}), "scale <1e-4, 1e-7, 3>"},
        {"rounded scale", WithElement(kIdentity, 1, 1, 0.1 + 0.2), "scale <1, 0.3, 1>"},
        {"mirror", Made({{Command::Scale, {{0, "-1"}}}}), "scale <-1, 1, 1>"},
        {"mirror along z", Made({{Command::AScale, {{0, "0"}, {1, "0"}, {2, "1"}, {3, "-1"}}}}), "scale <1, 1, -1>"},
        {"mirrored scale", Made({{Command::Scale, {{0, "2"}, {1, "-3"}, {2, "4"}}}}), "scale <2, -3, 4>"},
        {"point mirror", Made({{Command::Scale, {{0, "-1"}, {1, "-1"}, {2, "-1"}}}}), "scale -1"},
        // Rotating 180° about an axis is the shorter scale by -1 along the other two.
        {"half turn about x", Made({{Command::Rotate, {{0, "180"}}}}), "scale <1, -1, -1>"},
        {"exact quarter turn about y", ExactRotation(0, 90, 0), "rotate <0, 90, 0>"},
        {"quarter turn about y", Made({{Command::Rotate, {{1, "90"}}}}), "rotate <0, 90, 0>"},
        {"rotation", Made({{Command::Rotate, {{0, "10"}, {1, "20"}, {2, "30"}}}}), "rotate <10, 20, 30>"},
        // The same rotation as <-10, -20, -170>, one character shorter.
        {"negative angles", Made({{Command::Rotate, {{0, "-10"}, {1, "-20"}, {2, "-170"}}}}), "rotate <170, -160, 10>"},
        {"angle beyond 180", Made({{Command::Rotate, {{2, "190"}}}}), "rotate <0, 0, -170>"},
        {"rotation about y beyond 90", Made({{Command::Rotate, {{0, "10"}, {1, "120"}, {2, "30"}}}}),
         "rotate <10, 120, 30>"},
        {"uniform rotation", Made({{Command::Rotate, {{0, "30"}, {1, "30"}, {2, "30"}}}}), "rotate 30"},
        // At ±90° about Y only a ∓ c is fixed; c is written 0.
        {"gimbal lock +90", Made({{Command::Rotate, {{0, "30"}, {1, "90"}, {2, "20"}}}}), "rotate <10, 90, 0>"},
        {"gimbal lock -90", Made({{Command::Rotate, {{0, "30"}, {1, "-90"}, {2, "20"}}}}), "rotate <50, -90, 0>"},
        {"exact gimbal lock", ExactRotation(-45, -90, 0), "rotate <-45, -90, 0>"},
        {"axis rotation", Made({{Command::ARotate, {{0, "1"}, {1, "1"}, {2, "1"}, {3, "120"}}}}), "rotate <90, 0, 90>"},
        {"all three",
         Made({{Command::Scale, {{0, "2"}, {1, "2"}, {2, "2"}}},
               {Command::Rotate, {{2, "90"}}},
               {Command::Translate, {{0, "1"}, {1, "2"}, {2, "3"}}}}),
         "scale 2 rotate <0, 0, 90> translate <1, 2, 3>"},
        {"mirror and rotation",
         Made(
             {{Command::Scale, {{0, "-2"}, {1, "1"}, {2, "1"}}}, {Command::Rotate, {{0, "15"}, {1, "25"}, {2, "35"}}}}),
         "scale <-2, 1, 1> rotate <15, 25, 35>"},
        {"shear", Made({{Command::ShearXY, {{0, "0.5"}}}}), "matrix <1, 0, 0, 0, 1, 0, 0.5, 0, 1, 0, 0, 0>"},
        {"shear and translation",
         Made({{Command::ShearYZ, {{0, "2"}, {1, "-1"}}}, {Command::Translate, {{0, "7"}, {2, "0.1"}}}}),
         "matrix <1, 2, -1, 0, 1, 0, 0, 0, 1, 7, 0, 0.1>"},
        // A rotation followed by a non-uniform scale is not a scale followed by a rotation.
        {"rotation then scale", Made({{Command::Rotate, {{2, "45"}}}, {Command::Scale, {{0, "2"}}}}),
         "matrix <1.414213562373, 0.707106781187, 0, -1.414213562373, 0.707106781187, 0, 0, 0, 1, 0, 0, 0>"},
        // But a quarter turn then a scale is a scale then the quarter turn.
        {"quarter turn then scale", Made({{Command::Rotate, {{2, "90"}}}, {Command::Scale, {{0, "2"}}}}),
         "scale <1, 2, 1> rotate <0, 0, 90>"},
        {"singular", WithElement(kIdentity, 1, 1, 0), "matrix <1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0>"},
    };
    for (const Case& c : cases) {
        const std::string text = StatementText(c.m);
        EXPECT_EQ(text, c.text) << c.name;
        ExpectReadsBack(text, c.m, c.name);
        ExpectReadsBackInRows(text, c.m, c.name);
    }
}

// The tolerance follows each row's size, so a small or large matrix keeps its rotation, and a
// small translation is not taken for none.
TEST(StatementText, KeepsWhatMatricesOfAnySizeDo) {
    const auto scaled = [](double factor, Matrix m) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] *= factor;
        return m;
    };
    const Matrix turn45 = ExactRotation(0, 0, 45);
    const Case cases[] = {
        {"scale 1e-12 rotate 45", scaled(1e-12, turn45), "scale 1e-12 rotate <0, 0, 45>"},
        {"scale 1e-13 rotate 45", scaled(1e-13, turn45), "scale 1e-13 rotate <0, 0, 45>"},
        {"scale 1e-12 rotate 45 about all three", scaled(1e-12, ExactRotation(45, 45, 45)), "scale 1e-12 rotate 45"},
        {"scale 1e-13 rotate 45 about all three", scaled(1e-13, ExactRotation(45, 45, 45)), "scale 1e-13 rotate 45"},
        {"scale 1e-300 rotate", scaled(1e-300, ExactRotation(10, 20, 30)), "scale 1e-300 rotate <10, 20, 30>"},
        {"scale 1e200 rotate", scaled(1e200, ExactRotation(10, 20, 30)), "scale 1e200 rotate <10, 20, 30>"},
        // The dialog's 90° leaves a cosine of 1.6e-15 of the row, as at size 1.
        {"large scale after the dialog's quarter turn",
         Made({{Command::Rotate, {{2, "90"}}}, {Command::Scale, {{0, "1e6"}, {1, "1e6"}, {2, "1e6"}}}}),
         "scale 1e6 rotate <0, 0, 90>"},
        {"small translation", Made({{Command::Translate, {{0, "1e-20"}}}}), "translate <1e-20, 0, 0>"},
        {"small translation of a small scale",
         Made({{Command::Scale, {{0, "1e-12"}, {1, "1e-12"}, {2, "1e-12"}}}, {Command::Translate, {{2, "3e-12"}}}}),
         "scale 1e-12 translate <0, 0, 3e-12>"},
        {"small shear", scaled(1e-15, Made({{Command::ShearXY, {{0, "0.5"}}}})),
         "matrix <1e-15, 0, 0, 0, 1e-15, 0, 5e-16, 0, 1e-15, 0, 0, 0>"},
        // Each row on its own: a tiny axis beside unit ones.
        {"one tiny axis", scaled(1, Made({{Command::Scale, {{0, "1e-14"}}}, {Command::Rotate, {{0, "30"}}}})),
         "scale <1e-14, 1, 1> rotate <30, 0, 0>"},
    };
    for (const Case& c : cases) {
        const std::string text = StatementText(c.m);
        EXPECT_EQ(text, c.text) << c.name;
        ExpectReadsBackInRows(text, c.m, c.name);
    }
}

// The angles of a rotate statement, or false when the text has none.
bool RotateAngles(const std::string& text, double (&angles)[3]) {
    const std::size_t at = text.find("rotate ");
    if (at == std::string::npos) return false;
    const char* p = text.data() + at + 7;
    const char* end = text.data() + text.size();
    const bool vector = *p == '<';
    if (vector) ++p;
    for (double& a : angles) {
        if (!vector) {
            std::from_chars(p, end, a);
            continue;
        }
        p = std::from_chars(p, end, a).ptr;
        p += 2;  // ", "
    }
    return true;
}

// Scales (mirrors among them), rotations (exactly ±90° about Y among them) and
// translations, in the order the statements write them: always the short words.
TEST(StatementText, ScaleRotateTranslateIsWrittenInWords) {
    std::mt19937_64 random(91);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int n = 0; n < 2000; ++n) {
        std::string factors[3], angles[3], shifts[3];
        for (auto& f : factors) f = (pick(4) == 0 ? "-" : "") + testing::TypedNumber(random, 0.1, 9) + "1";
        for (auto& a : angles) a = testing::TypedNumber(random, -400, 400);
        if (pick(4) == 0) angles[1] = pick(2) ? "90" : "-90";
        for (auto& t : shifts) t = testing::TypedNumber(random, -100, 100);
        const Matrix m = Made({{Command::Scale, {{0, factors[0]}, {1, factors[1]}, {2, factors[2]}}},
                               {Command::Rotate, {{0, angles[0]}, {1, angles[1]}, {2, angles[2]}}},
                               {Command::Translate, {{0, shifts[0]}, {1, shifts[1]}, {2, shifts[2]}}}});
        const std::string text = StatementText(m);
        const std::string what = "case " + std::to_string(n);
        EXPECT_EQ(text.find("matrix"), std::string::npos) << what << ": " << text;
        double written[3];
        if (RotateAngles(text, written)) {
            for (double a : written) EXPECT_TRUE(a > -180 && a <= 180) << what << ": " << text;
        }
        ExpectReadsBack(text, m, what);
        ExpectReadsBackInRows(text, m, what);
    }
}

TEST(StatementText, RandomProductsOfTheNineCommandsReadBack) {
    std::mt19937_64 random(20240909);
    for (int n = 0; n < 3000; ++n) {
        State s;
        s.CurrentMatrix = kIdentity;
        const int steps = 1 + n % 6;
        for (int k = 0; k < steps; ++k) testing::RunRandomCommand(s, random);
        ExpectReadsBack(StatementText(s.CurrentMatrix), s.CurrentMatrix, "product " + std::to_string(n));
        ExpectReadsBackInRows(StatementText(s.CurrentMatrix), s.CurrentMatrix, "product " + std::to_string(n));
    }
}

// Scaling a matrix by a power of two scales every element exactly: the text keeps its kind
// (words or a matrix statement) and its angles, however small or large the factor (as long
// as no element becomes subnormal).
TEST(StatementText, APowerOfTwoScaleKeepsTheAngles) {
    std::mt19937_64 random(7);
    for (int n = 0; n < 500; ++n) {
        State s;
        s.CurrentMatrix = kIdentity;
        for (int k = 0; k < 1 + n % 4; ++k) testing::RunRandomCommand(s, random);
        const std::string text = StatementText(s.CurrentMatrix);
        for (const int exponent : {-900, -200, -40, 40, 200, 900}) {
            Matrix m = s.CurrentMatrix;
            for (auto& row : m)
                for (int j = 0; j < 3; ++j) row[j] = std::ldexp(row[j], exponent);
            const std::string what = "product " + std::to_string(n) + " · 2^" + std::to_string(exponent);
            const std::string scaledText = StatementText(m);
            EXPECT_EQ(scaledText.find("matrix") == std::string::npos, text.find("matrix") == std::string::npos)
                << what << ": " << text << " / " << scaledText;
            double angles[3] = {}, scaledAngles[3] = {};
            EXPECT_EQ(RotateAngles(text, angles), RotateAngles(scaledText, scaledAngles)) << what << ": " << scaledText;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(angles[k], scaledAngles[k]) << what << ": " << text << " / " << scaledText;
            ExpectReadsBackInRows(scaledText, m, what);
        }
    }
}

}  // namespace
}  // namespace kestrane
