#pragma once

// What is checked before the client starts its windows, so that a machine without a display, a
// working folder that is a file or a missing config.ini is said at once, in words, instead of
// ending in a toolkit's abort or a sign-in page that cannot load.

#include "app/working_folder.h"

#include <QString>
#include <QStringList>

namespace xy::app {

// The program's arguments as text, argv[0] first; read before any QCoreApplication exists.
QStringList ArgumentsOf(int argc, char** argv);

// What stops the start, for stderr and for a box when someone is at the desktop: a working folder
// that exists and is no folder, a settings file that is missing or unreadable, or one that still
// holds the example's placeholder addresses. Empty: nothing.
QString CheckStart(const WorkingFolder& folder);

// Whether the windows have somewhere to show: a desktop (X11 or Wayland), or a platform that
// needs none (offscreen, VNC). Always true outside Linux and the other X11 systems.
bool DisplayAvailable();
// What the program (xingye, xingye-accounts) says on stderr when there is none.
QString NoDisplayMessage(const QString& program);

} // namespace xy::app
