#pragma once

// What each command does once its command line has been read.

#include "cli/command_table.h"

namespace kestrane::cli {

void RunCompose(const Invocation& invocation, const ReadInput& read, Outcome& outcome);
void RunExplain(const Invocation& invocation, const ReadInput& read, Outcome& outcome);
void RunInvert(const Invocation& invocation, const ReadInput& read, Outcome& outcome);
void RunApply(const Invocation& invocation, const ReadInput& read, Outcome& outcome);
void RunExport(const Invocation& invocation, const ReadInput& read, Outcome& outcome);
void RunImport(const Invocation& invocation, const ReadInput& read, Outcome& outcome);

}  // namespace kestrane::cli
