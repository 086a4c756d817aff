#pragma once

// Figures as ratios of A and B measured in interleaved rounds: each round times batches
// of A and of B alternately, three of each, the two in turn first, so that whatever else
// the machine does at that moment weighs on both. A round's ratio is that of the least
// batch of each: on a busy machine another process takes the processor from one batch or
// two and leaves the others, and the least is the work's own. The median of the per-round
// ratios is the figure; the quartiles and the extremes show how steady it was.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kestrane::bench {

// Keeps a value (or what a pointer leads to) alive, so that the work making it stays.
template <class T>
inline void Keep(const T& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Spread {
    double median = 0, q1 = 0, q3 = 0, min = 0, max = 0;
};

inline Spread SpreadOf(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[static_cast<std::size_t>(q * double(v.size() - 1) + 0.5)]; };
    s.median = at(0.5), s.q1 = at(0.25), s.q3 = at(0.75), s.min = v.front(), s.max = v.back();
    return s;
}

struct Paired {
    Spread ratio;    // A / B, per round
    Spread a, b;     // seconds per call, the least batch of each round
    long batch = 0;  // calls per batch
    int rounds = 0;
};

// Seconds for `n` calls of `run`, where run(n) makes them.
template <class F>
double Time(F& run, long n) {
    const double start = Now();
    run(n);
    return Now() - start;
}

// Batches of A and of B timed in each round, alternately.
inline constexpr int kBatchesPerRound = 3;

// A and B each take the number of calls to make. The batch is sized so that the batches
// of A in a round take about `roundSeconds` together; a round of both first warms them.
template <class A, class B>
Paired Interleave(A&& a, B&& b, int rounds, double roundSeconds = 2e-3) {
    const double batchSeconds = roundSeconds / kBatchesPerRound;
    long n = 1;
    Time(a, n), Time(b, n);  // first touches out of the way
    while (n < (1L << 40)) {
        const double t = Time(a, n);
        if (t >= batchSeconds / 8) {
            n = std::max(1L, static_cast<long>(double(n) * batchSeconds / t));
            break;
        }
        n *= 2;
    }
    for (int k = 0; k < kBatchesPerRound; ++k) Time(a, n), Time(b, n);
    std::vector<double> ratios, as, bs;
    for (int r = 0; r < rounds; ++r) {
        double ta = 1e300, tb = 1e300;
        for (int k = 0; k < kBatchesPerRound; ++k) {
            if (r % 2) {
                ta = std::min(ta, Time(a, n)), tb = std::min(tb, Time(b, n));
            } else {
                tb = std::min(tb, Time(b, n)), ta = std::min(ta, Time(a, n));
            }
        }
        ratios.push_back(ta / tb);
        as.push_back(ta / double(n)), bs.push_back(tb / double(n));
    }
    return {SpreadOf(ratios), SpreadOf(as), SpreadOf(bs), n, rounds};
}

// Prints figures next to their goals and counts the misses.
class Goals {
  public:
    // A ratio with its spread: "figure  [q1–q3]  min–max  goal  met".
    bool Ratio(const std::string& what, const Spread& s, double goal) {
        const bool met = s.median <= goal;
        missed_ += !met;
        std::printf("  %-52s %7.3f  [%.3f–%.3f] %.3f–%.3f  goal <= %-5g %s\n", what.c_str(), s.median, s.q1, s.q3,
                    s.min, s.max, goal, met ? "met" : "MISSED");
        return met;
    }
    // An absolute figure in the given unit with its spread and an upper bound.
    bool AtMost(const std::string& what, const Spread& s, double scale, const char* unit, double goal) {
        const bool met = s.median <= goal;
        missed_ += !met;
        std::printf("  %-52s %7.2f %s [%.2f–%.2f] %.2f–%.2f  goal <= %.1f %s  %s\n", what.c_str(), s.median * scale,
                    unit, s.q1 * scale, s.q3 * scale, s.min * scale, s.max * scale, goal * scale, unit,
                    met ? "met" : "MISSED");
        return met;
    }
    // An absolute figure, already in its unit, with a lower bound: "figure unit [q1–q3]
    // min–max  goal >= G unit  met".
    bool AtLeast(const std::string& what, const Spread& s, const char* unit, double goal) {
        const bool met = s.median >= goal;
        missed_ += !met;
        std::printf("  %-52s %7.2f %s [%.2f–%.2f] %.2f–%.2f  goal >= %.1f %s  %s\n", what.c_str(), s.median, unit, s.q1,
                    s.q3, s.min, s.max, goal, unit, met ? "met" : "MISSED");
        return met;
    }
    // A figure without a goal.
    static void Value(const std::string& what, const Spread& s, double scale, const char* unit) {
        std::printf("  %-52s %7.2f %s [%.2f–%.2f] %.2f–%.2f\n", what.c_str(), s.median * scale, unit, s.q1 * scale,
                    s.q3 * scale, s.min * scale, s.max * scale);
    }
    // A figure whose goal exact arithmetic does not let the program reach: within `floor` it
    // is reported at its floor, with the reason, and is no miss; beyond it, a miss as any.
    bool Floor(const std::string& what, const Spread& s, double goal, double floor, const char* reason) {
        if (s.median <= goal) return Ratio(what, s, goal);
        const bool within = s.median <= floor;
        missed_ += !within;
        floors_ += within;
        std::printf("  %-52s %7.3f  [%.3f–%.3f] %.3f–%.3f  goal <= %-5g %s (floor <= %g: %s)\n", what.c_str(), s.median,
                    s.q1, s.q3, s.min, s.max, goal, within ? "at its floor" : "MISSED", floor, reason);
        return within;
    }
    bool Count(const std::string& what, double value, double goal) {
        const bool met = value <= goal;
        missed_ += !met;
        std::printf("  %-52s %7.0f  goal <= %-5g %s\n", what.c_str(), value, goal, met ? "met" : "MISSED");
        return met;
    }
    static void NotBuilt(const std::string& what, const std::string& why) {
        std::printf("  %-52s not built yet (%s)\n", what.c_str(), why.c_str());
    }
    void Miss() { ++missed_; }
    int missed() const { return missed_; }
    int floors() const { return floors_; }

  private:
    int missed_ = 0;
    int floors_ = 0;
};

// "--check" among the arguments: exit non-zero when a goal is missed.
inline bool CheckRequested(int argc, char** argv) {
    for (int k = 1; k < argc; ++k)
        if (std::string(argv[k]) == "--check") return true;
    return false;
}

// "--rounds N" among the arguments, or `rounds` without it.
inline int RoundsRequested(int argc, char** argv, int rounds) {
    for (int k = 1; k + 1 < argc; ++k)
        if (std::string(argv[k]) == "--rounds") rounds = std::atoi(argv[k + 1]);
    return rounds;
}

inline int Finish(const Goals& goals, bool check) {
    std::printf("  %d goal(s) missed, %d figure(s) at their floor\n", goals.missed(), goals.floors());
    return check && goals.missed() > 0 ? 1 : 0;
}

}  // namespace kestrane::bench
