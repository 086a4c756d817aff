#pragma once

#include <QString>
#include <string>

namespace kestrane {

// A text of the core libraries, UTF-8, as Qt holds it.
inline QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace kestrane
