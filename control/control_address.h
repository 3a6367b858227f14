#pragma once

// Where the control channel of a working folder listens. On Linux and macOS a socket file in the
// folder itself (xingye.sock), or, when the folder's path is too long for a socket address, a
// file named after the folder's path in the user's runtime folder ($XDG_RUNTIME_DIR, or a folder
// of mode 0700 of the user's own in the temporary folder); on Windows a named pipe named after
// the folder's path. A client and everyone who asks it find the same name from the folder.

#include <QString>

namespace xy::control {

inline constexpr char kSocketFileName[] = "xingye.sock";

// The name QLocalServer::listen and QLocalSocket::connectToServer take for the folder; empty when
// the path is too long and the user has no runtime folder of their own.
QString ControlServerName(const QString& workingFolder);

} // namespace xy::control
