#pragma once

// xingye-headless reads xingye's command line (app/command_line.h): the options that need a window
// to do what they say (--screenshots, --capture, --sign-in-only) are refused in words; --unattended
// is what it always is and --cascade places no window, so a launcher may pass both to either
// client. Its help names only what it takes, with the same exit codes.

#include "app/command_line.h"

namespace xy::headless {

// arguments[0] is the program.
app::CommandLine ParseHeadlessCommandLine(const QStringList& arguments);
CommandHelp HeadlessCommandHelp();

} // namespace xy::headless
