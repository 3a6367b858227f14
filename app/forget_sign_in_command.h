#pragma once

// PROGRAM --forget-sign-in [--workdir DIR]: the working folder's kept sign-in and browser profile
// deleted, without a window or a display. Exit 0 when deleted, 1 when something could not go, 2
// for a folder that does not exist or is a file, 3 while a client holds the folder.

#include "app/working_folder.h"

namespace xy::app {

// program names the lines on stderr ("xingye", "xingye-headless").
int ForgetSignInCommand(const QString& program, const WorkingFolder& folder);

} // namespace xy::app
