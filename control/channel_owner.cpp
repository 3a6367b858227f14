/*
 * Finds out whether a control channel belongs to the user of this process, and words the refusal
 * when it does not. ForeignChannelFile looks at the name before there is a connection, ForeignPeer
 * at the other end once there is one. Both return an empty text for the user's own and a
 * description otherwise, so a failed peer lookup must return some text. The Unix branch compares
 * user ids, the Windows branch the SIDs of the two processes.
 */
#include "channel_owner.h"

#include "control/status_words.h"

#include <QFile>

using namespace Qt::StringLiterals;

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <sddl.h>
#else
#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace xy::control {

QString PermissionDeniedText(const QString& owner) {
    if (owner == QStringView(kSymbolicLink))
        return u"无权访问：控制通道的套接字是一个符号链接"_s;
    return u"无权访问：控制通道属于"_s + OwnerText(owner);
}

#ifndef Q_OS_WIN

namespace {

QString UserText(uid_t uid) {
    QString name;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    // The call also returns 0 when the id has no entry, with found left null; uid 65534 then reads
    // "user uid 65534". The name points into buffer, hence the copy.
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        name = QString::fromLocal8Bit(found->pw_name);
    const QString number = u"uid "_s + QString::number(uid);
    return name.isEmpty() ? u"user "_s + number : u"user %1 (%2)"_s.arg(name, number);
}

} // namespace

QString ForeignChannelFile(const QString& serverName) {
    struct stat info {};
    // lstat describes a link itself, where stat would describe its target and the link test below
    // could not match.
    if (::lstat(QFile::encodeName(serverName).constData(), &info) != 0)
        return {};
    // Tested before the owner, so a link is refused even when it is the user's own.
    if (S_ISLNK(info.st_mode))
        return QString::fromUtf16(kSymbolicLink);
    if (info.st_uid != ::geteuid())
        return UserText(info.st_uid);
    return {};
}

QString ForeignPeer(qintptr descriptor, PeerSide) {
    if (descriptor < 0)
        return u"an unknown user (no connection)"_s;
    uid_t uid = 0;
#if defined(SO_PEERCRED)
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &length) != 0)
        return u"an unknown user ("_s + QString::fromLocal8Bit(std::strerror(errno)) + u')';
    uid = credentials.uid;
#else
    gid_t gid = 0;
    if (::getpeereid(static_cast<int>(descriptor), &uid, &gid) != 0)
        return u"an unknown user ("_s + QString::fromLocal8Bit(std::strerror(errno)) + u')';
#endif
    return uid == ::geteuid() ? QString() : UserText(uid);
}

#else // Q_OS_WIN

namespace {

// The user a process runs as, as a SID in text; empty when it cannot be told.
QString ProcessUser(HANDLE process) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    QString user;
    // The first query has no buffer and only reports the size needed. The SID lies inside buffer,
    // which must therefore live until the conversion to text.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(static_cast<qsizetype>(size), '\0');
    if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const auto* tokenUser = reinterpret_cast<const TOKEN_USER*>(buffer.constData());
        wchar_t* text = nullptr;
        if (::ConvertSidToStringSidW(tokenUser->User.Sid, &text)) {
            user = QString::fromWCharArray(text);
            ::LocalFree(text);
        }
    }
    ::CloseHandle(token);
    return user;
}

} // namespace

QString ForeignChannelFile(const QString&) {
    // A pipe has no file; its other end is checked once connected.
    return {};
}

QString ForeignPeer(qintptr descriptor, PeerSide side) {
    const auto pipe = reinterpret_cast<HANDLE>(descriptor);
    ULONG pid = 0;
    // Each end asks for the process at the opposite one: the listening side for the client's, the
    // asking side for the server's.
    const BOOL found = side == PeerSide::Server ? ::GetNamedPipeClientProcessId(pipe, &pid)
                                                : ::GetNamedPipeServerProcessId(pipe, &pid);
    if (!found)
        return u"an unknown user"_s;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return u"an unknown user (process %1)"_s.arg(pid);
    const QString peer = ProcessUser(process);
    ::CloseHandle(process);
    const QString self = ProcessUser(::GetCurrentProcess());
    // Two failed lookups would both be empty and compare equal, so an empty peer is ruled out
    // first.
    if (!peer.isEmpty() && peer == self)
        return {};
    return peer.isEmpty() ? u"an unknown user"_s : u"user "_s + peer;
}

#endif

} // namespace xy::control
