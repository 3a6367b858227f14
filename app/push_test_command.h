#pragma once

// xingye --push-test [--workdir DIR]: test to every push channel, one line per channel with its
// result on stdout, without a display. Exit 0 when all were delivered, 1 otherwise.

#include "app/command_line.h"

namespace xy::app {

int RunPushTestCommand(const CommandLine& commandLine);

} // namespace xy::app
