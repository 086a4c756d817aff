#include "ui/application.h"

#include <new>
#include <stdexcept>

namespace kestrane {

Application::Application(int& argc, char** argv) : QApplication(argc, argv), outOfMemory_([] { beep(); }) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {  // a string or an array asked for more than it can hold
    }
    outOfMemory_();
    return false;
}

}  // namespace kestrane
