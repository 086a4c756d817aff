#pragma once

// What each command does once its command line has been read.

#include "cli/subcommands.h"

namespace kestrane::cli {

void RunCompose(const Invocation& invocation, Outcome& outcome);
void RunExplain(const Invocation& invocation, Outcome& outcome);
void RunInvert(const Invocation& invocation, Outcome& outcome);
void RunApply(const Invocation& invocation, Outcome& outcome);
void RunExport(const Invocation& invocation, Outcome& outcome);
void RunImport(const Invocation& invocation, Outcome& outcome);
void RunConvert(const Invocation& invocation, Outcome& outcome);
void RunTween(const Invocation& invocation, Outcome& outcome);

}  // namespace kestrane::cli
