#pragma once

#include <string>
#include <string_view>

#include "cli/command_table.h"

namespace kestrane::cli {

// A scene file named on the command line, whole, into `text`: standard input through
// `readStandardInput` when the name is "-". False, with the reason in `error`, when it
// cannot be read.
bool ReadSceneFile(std::string_view name, const ReadInput& readStandardInput, std::string& text, std::string& error);

}  // namespace kestrane::cli
