#pragma once

// Whose a control channel is. A channel is the user's own: a client answers only peers that run
// as its user, and those who ask talk only to a client of their user. On Linux and macOS the
// socket file must be a socket of the user (not a link, not another user's), and the other end
// of a connection is told by the kernel (SO_PEERCRED / getpeereid); on Windows the pipe's
// other end is looked up by its process's user.

#include <QString>
#include <QtGlobal>

namespace xy::control {

// What ForeignChannelFile says of a link at the channel's name, which is never followed.
inline constexpr char16_t kSymbolicLink[] = u"a symbolic link";

// Empty when what lies at the channel's name is the user's own socket or nothing; otherwise
// whose it is, as "user nobody (uid 65534)", or kSymbolicLink.
QString ForeignChannelFile(const QString& serverName);

enum class PeerSide {
    Server, // the descriptor is the listening side's end: the peer is the one who asks
    Client, // the descriptor is the asking side's end: the peer is the listening client
};

// Empty when the other end of the connected local socket runs as this user; otherwise who it
// is ("user nobody (uid 65534)"), or why that cannot be told (which counts as someone else).
QString ForeignPeer(qintptr descriptor, PeerSide side);

// The refusal that goes with a foreign owner, in the player's words: "无权访问：控制通道属于用户
// nobody (uid 65534)".
QString PermissionDeniedText(const QString& owner);

} // namespace xy::control
