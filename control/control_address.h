#pragma once

// Where the control channel of a working folder listens. On Linux and macOS a socket file in the
// folder itself (xingye.sock), or, when the folder's path is too long for a socket address, a
// file in the temporary folder named after the folder's path; on Windows a named pipe named
// after the folder's path. A client and everyone who asks it find the same name from the folder.

#include <QString>

namespace xy::control {

inline constexpr char kSocketFileName[] = "xingye.sock";

// The name QLocalServer::listen and QLocalSocket::connectToServer take for the folder.
QString ControlServerName(const QString& workingFolder);

} // namespace xy::control
