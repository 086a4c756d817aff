#pragma once

// The linear part of a matrix written as scale and rotate statements, in the orders
// authors write them, with the fewest digits that read back within a bound on each element.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/decomposition.h"
#include "scene/decimals.h"

namespace kestrane::scene {

enum class Order {
    ScaleRotate,        // scale S rotate R: rows orthogonal
    RotateScale,        // rotate R scale S: columns orthogonal
    RotateScaleRotate,  // rotate R1 scale S rotate R2: any full rank, by the singular values
};

// The numbers of one writing, in the order the text gives them: three scale factors and
// three angles in degrees for a single rotation (the angles first for RotateScale), and
// rotate R1, scale S, rotate R2 for RotateScaleRotate.
struct Writing {
    Order order = Order::ScaleRotate;
    std::array<Decimal, 9> number{};
};

// How a writing weighs against another: fewer significant digits in all first, then the
// shorter text.
struct Weight {
    int digits = 0;
    int length = 0;
};

// The order of weights as one number, digits above length (both at least 0 and far below
// 2^31): a comparison without a branch on which of the two decides.
inline std::int64_t WeightKey(const Weight& w) { return static_cast<std::int64_t>(w.digits) << 32 | w.length; }
// Fewer digits first, then the shorter.
inline bool Lighter(const Weight& a, const Weight& b) { return WeightKey(a) < WeightKey(b); }

// The statements, "scale <…> rotate <…>", each left out where it does nothing (a scale of
// all 1, a rotation of all 0) and a vector of three equal components as one float; ""
// when both are left out. AppendWords adds them to `out`, after a space where `out` has
// text already; WriteWords writes them at `out` (room for kLongestWords characters),
// after a space where `spaced`, and returns their end.
std::string WordsOf(const Writing& w);
void AppendWords(std::string& out, const Writing& w);
constexpr int kLongestWords = 3 * (1 + 6 + 2 + 3 * (kLongestText + 2));
char* WriteWords(char* out, const Writing& w, bool spaced);
Weight WeightOf(const Writing& w);

// Writes one linear part in each order. `bound` holds how far each element read back may
// lie from `linear`'s; the reading is the reader's own, through the engine's steps.
class LinearFit {
  public:
    LinearFit(const Linear3& linear, const Linear3& bound);

    // The writing in that order with the fewest digits, then the shortest, among those the
    // writer searches (signs of the scale factors, both angle solutions and the branch
    // near ±90° about Y, and for RotateScaleRotate the order of the singular values), or
    // nothing when no writing in that order reads back within the bound. For
    // RotateScaleRotate, `rounder` leaves out the orders of the singular values whose six
    // angles do not look rounder than that (RoundLook), so that a linear part another
    // order already writes is searched only where this one may be lighter. `weight`, where
    // given, receives the writing's WeightOf.
    std::optional<Writing> Best(Order order, int rounder = kAnyLook, Weight* weight = nullptr);

    // How round a writing's angles look: each angle's significant digits up to a limit,
    // the limit counted once more for any beyond it; and the look for any.
    static int RoundLook(const Writing& w);
    // Whether every angle has at most three significant digits.
    static bool RoundAngles(const Writing& w);

    // Whether the rotation of a ScaleRotate or RotateScale writing, composed with some
    // quarter turn of the axes, may have round angles: then a scale between two rotations,
    // the first or last that quarter turn, may be rounder. Its angle about Y then comes
    // from an element of the rotation's last column or first row.
    bool QuarterTurnsMayBeRound(const Writing& w) const;
    static constexpr int kAnyLook = 1 << 30;

  private:
    struct Candidate;
    std::optional<Writing> Lightest(Order order, int rounder, Weight& weight);
    using Element = std::array<double, 9>;
    using Slope = std::array<Element, 9>;

    // Each number to the fewest digits within what it alone may move, read back: enough
    // for an exact composition of round numbers, at the cost of one reading. Snap and
    // Search set `roomy` where the numbers they take read back with RoomForRounding.
    bool Snap(const Candidate& c, std::array<Decimal, 9>& numbers, bool& roomy);
    // The snapped numbers, true when each is round enough to be taken.
    bool SnapNumbers(const Candidate& c, std::array<Decimal, 9>& numbers) const;
    bool Search(const Candidate& c, std::array<Decimal, 9>& numbers, bool& roomy);
    bool Repair(const Slope& slope, const std::array<double, 9>& base, int n, std::array<Decimal, 9>& numbers,
                Element& e) const;
    // The lightest equivalent writing that reads back; `verified` when `numbers` do, and
    // `roomy` when they do with room for the rounding of another reading (RoomForRounding),
    // so that an equivalent writing needs no reading of its own. `weight` receives its
    // WeightOf where the equivalent writings were weighed.
    std::optional<Writing> BestVariant(Order order, const std::array<Decimal, 9>& numbers, bool verified, bool roomy,
                                       std::optional<Weight>& weight);
    std::optional<Writing> Variant(Order order, const std::array<Decimal, 9>& numbers, bool verified, bool roomy,
                                   std::optional<Weight>& weight);
    // Whether `read`, the reading of `values`, lies within the bound with room for the
    // rounding of any reading of the same matrix with the same factors, signs aside.
    bool RoomForRounding(Order order, const std::array<double, 9>& values, const Linear3& read) const;
    bool Consider(Order order, const std::array<double, 9>& exact, unsigned pinned, std::optional<Writing>& best,
                  Weight& weight);
    static Linear3 Read(Order order, const std::array<double, 9>& values);
    bool Within(const Linear3& read) const;
    Element ErrorOf(const Linear3& read) const;
    double Worst(const Element& e) const;  // the largest share of its bound an element misses by

    Linear3 linear_, bound_;
    double angleReach_ = 0;   // the farthest an angle may move in one step of the search
    bool exactOnly_ = false;  // some bound is 0
};

}  // namespace kestrane::scene
