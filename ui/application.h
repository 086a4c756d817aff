#pragma once

// The program's application object: the one place every event of its windows passes.

#include <QApplication>
#include <functional>

namespace kestrane {

class Application : public QApplication {
  public:
    Application(int& argc, char** argv);

    // An event whose handling runs out of memory (a text too large for this system, say)
    // ends in `outOfMemory`, the system beep unless replaced, instead of ending the program.
    // What was being built is dropped on the way out; every command builds what it needs
    // before it changes the matrix, and the engine and the history allocate nothing, so the
    // matrix and the history stay as they were.
    bool notify(QObject* receiver, QEvent* event) override;

    void setOutOfMemory(std::function<void()> outOfMemory) { outOfMemory_ = std::move(outOfMemory); }

  private:
    std::function<void()> outOfMemory_;
};

}  // namespace kestrane
