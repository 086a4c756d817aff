#pragma once

// Counts the instructions a process runs from its start to its exit, which unlike its time
// does not move with whatever else the machine does: with the processor's own counter
// through perf_event_open where the kernel offers one (user space only, every thread), and
// otherwise under valgrind's callgrind, which counts every instruction it runs of the
// program's, every thread's (not valgrind's own). Callgrind runs the program some fifty
// times slower, so a timer that would not yet be due natively may be due before the first
// idle: both sides of a comparison pay that alike.

#include <string>
#include <vector>

namespace kestrane::bench {

class InstructionCounter {
  public:
    InstructionCounter();

    bool works() const { return method_ != Method::None; }
    // Whether a count costs no more than the run itself (the processor's counter).
    bool cheap() const { return method_ == Method::Perf; }
    // How the counts are made, for the output: "the processor's counter (perf_event_open)" …
    std::string method() const;
    // Why the better method is not used, or "".
    const std::string& note() const { return note_; }

    struct Count {
        double instructions = 0;
        int status = -1;
    };
    // Runs args with the environment changes; the count is 0 when it could not be made.
    Count Run(const std::vector<std::string>& args, const std::vector<std::string>& changes) const;

  private:
    enum class Method { Perf, Callgrind, None } method_ = Method::None;
    std::string note_;
};

}  // namespace kestrane::bench
