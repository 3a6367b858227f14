// Whose the control channel is: a client answers only its own user, those who ask talk only to a
// client of their own user, a link at the channel's name leads nowhere, and the socket of a folder
// too deep for a socket address lives where only the user may go. The cases with a second user
// need root (to act as that user) and are skipped, saying so, where the tests run as someone else.

#include "control/control_address.h"
#include "control/control_client.h"
#include "control/control_server.h"
#include "ctl/ctl_command.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <optional>

#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace xy::control;
using namespace Qt::StringLiterals;

namespace {

// The second local user the tests act as, when they can.
struct OtherUser {
    uid_t uid = 65534;
    gid_t gid = 65534;
    QString name; // empty when the user has no entry
};

std::optional<OtherUser> SecondUser() {
    if (::geteuid() != 0)
        return std::nullopt;
    OtherUser user;
    if (const passwd* entry = ::getpwnam("nobody")) {
        user.uid = entry->pw_uid;
        user.gid = entry->pw_gid;
        user.name = QString::fromLocal8Bit(entry->pw_name);
    }
    return user;
}

#define NEED_SECOND_USER(user)                                                                     \
    const std::optional<OtherUser> user = SecondUser();                                            \
    if (!user)                                                                                     \
    GTEST_SKIP() << "acting as a second local user needs root; these tests run as uid "            \
                 << ::geteuid()

QString Whose(const OtherUser& user) {
    return user.name.isEmpty() ? u"uid "_s + QString::number(user.uid) : u"用户 "_s + user.name;
}

sockaddr_un Address(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return address;
}

// A process of the other user, ended (by its id) with the test.
class ProcessAs {
public:
    // body runs in the child after it has become the user; only async-signal-safe calls.
    template <typename Body> ProcessAs(const OtherUser& user, Body body) {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            if (::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
                ::_exit(90);
            ::_exit(body(ready[1]));
        }
        ::close(ready[1]);
        m_ready = ready[0];
    }
    ~ProcessAs() {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_ready >= 0)
            ::close(m_ready);
    }
    // Waits for the child's one byte on its ready pipe.
    bool Ready() {
        pollfd wait{m_ready, POLLIN, 0};
        char byte = 0;
        return ::poll(&wait, 1, 5000) == 1 && ::read(m_ready, &byte, 1) == 1;
    }
    // The child's exit code, the event loop running meanwhile; -1 when it does not end.
    int Wait() {
        int status = 0;
        const bool ended =
            QTest::qWaitFor([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, 10000);
        if (!ended)
            return -1;
        m_ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
    int m_ready = -1;
    bool m_ended = false;
};

// A channel of the other user in a folder: it answers every line with a forged status.
int ForgedChannel(const QByteArray& path, int ready) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = Address(path);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0)
        return 91;
    (void)!::write(ready, "r", 1);
    static const char kForged[] =
        "{\"ok\":true,\"account\":\"999999\",\"phase\":\"logged-in\",\"loop\":\"wild\"}\n";
    for (;;) {
        const int peer = ::accept(fd, nullptr, nullptr);
        if (peer < 0)
            continue;
        char line[4096];
        (void)!::read(peer, line, sizeof line);
        // Those who are refused hang up first: a plain write would end this channel by SIGPIPE.
        (void)!::send(peer, kForged, sizeof kForged - 1, MSG_NOSIGNAL);
        ::close(peer);
    }
}

class ForeignChannel : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(base.isValid()); }

    // A working folder the other user may write in, under a folder they may enter.
    QString FolderOf(const OtherUser& user) {
        ::chmod(QFile::encodeName(base.path()).constData(), 0755);
        const QString folder = base.filePath(u"theirs"_s);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_EQ(::chown(QFile::encodeName(folder).constData(), user.uid, user.gid), 0);
        return folder;
    }

    QTemporaryDir base;
};

TEST_F(ForeignChannel, AListeningSocketOfAnotherUserIsNeverAskedAndSaysWhose) {
    NEED_SECOND_USER(user);
    const QString folder = FolderOf(*user);
    const QByteArray socketPath = QFile::encodeName(ControlServerName(folder));
    ProcessAs impostor(*user, [&](int ready) { return ForgedChannel(socketPath, ready); });
    ASSERT_TRUE(impostor.Started());
    ASSERT_TRUE(impostor.Ready());

    const Reply reply = Ask(folder, {RequestKind::Status, {}, {}}, 2000);
    EXPECT_EQ(reply.outcome, Reply::Outcome::Forbidden);
    EXPECT_TRUE(reply.error.startsWith(u"无权访问"_s)) << reply.error.toStdString();
    EXPECT_TRUE(reply.error.contains(Whose(*user))) << reply.error.toStdString();

    // The file made ours again, the listener is still theirs: the kernel tells.
    ASSERT_EQ(::lchown(socketPath.constData(), 0, 0), 0);
    const Reply moved = Ask(folder, {RequestKind::Quit, {}, {}}, 2000);
    EXPECT_EQ(moved.outcome, Reply::Outcome::Forbidden);
    EXPECT_TRUE(moved.error.contains(Whose(*user))) << moved.error.toStdString();

    // The accounts window's way of asking refuses it too.
    ControlAsker asker(folder);
    QSignalSpy replied(&asker, &ControlAsker::replied);
    asker.Ask({RequestKind::Status, {}, {}}, 2000);
    ASSERT_TRUE(replied.wait(5000));
    EXPECT_EQ(replied.first().first().value<Reply>().outcome, Reply::Outcome::Forbidden);
}

TEST_F(ForeignChannel, XingyeCtlSaysPermissionDeniedAndWhoseItIs) {
    NEED_SECOND_USER(user);
    const QString folder = FolderOf(*user);
    const QByteArray socketPath = QFile::encodeName(ControlServerName(folder));
    ProcessAs impostor(*user, [&](int ready) { return ForgedChannel(socketPath, ready); });
    ASSERT_TRUE(impostor.Ready());
    for (const QString& verb : {u"status"_s, u"quit"_s}) {
        QProcess ctl;
        ctl.start(QStringLiteral(XY_CTL_PROGRAM), {verb, folder});
        ASSERT_TRUE(ctl.waitForFinished(20000));
        const QString out = QString::fromUtf8(ctl.readAllStandardOutput());
        const QString err = QString::fromUtf8(ctl.readAllStandardError());
        EXPECT_EQ(ctl.exitCode(), 3) << verb.toStdString();
        EXPECT_TRUE(err.contains(u"无权访问"_s) && err.contains(Whose(*user))) << err.toStdString();
        EXPECT_FALSE(out.contains(u"999999"_s)) << out.toStdString();
    }
}

TEST_F(ForeignChannel, AnImpostorSocketChangedToAnotherOwnerIsRefused) {
    NEED_SECOND_USER(user);
    // A channel that would answer, whose file someone gave to another user.
    QLocalServer listener;
    ASSERT_TRUE(listener.listen(ControlServerName(base.path())));
    ASSERT_EQ(
        ::lchown(QFile::encodeName(listener.fullServerName()).constData(), user->uid, user->gid),
        0);
    int connections = 0;
    QObject::connect(&listener, &QLocalServer::newConnection, [&] { ++connections; });
    const Reply reply = Ask(base.path(), {RequestKind::Stop, {}, {}}, 2000);
    EXPECT_EQ(reply.outcome, Reply::Outcome::Forbidden);
    EXPECT_TRUE(reply.error.contains(Whose(*user))) << reply.error.toStdString();
    QTest::qWait(50);
    EXPECT_EQ(connections, 0);
}

TEST_F(ForeignChannel, AClientDoesNotAnswerAPeerOfAnotherUser) {
    NEED_SECOND_USER(user);
    QList<Request> asked;
    ControlServer server(base.path(), [&](const Request& request) {
        asked.append(request);
        return OkAnswer();
    });
    ASSERT_TRUE(server.Listen());
    QSignalSpy dropped(&server, &ControlServer::peerDropped);
    // As if the socket's mode let everyone in.
    ::chmod(QFile::encodeName(base.path()).constData(), 0755);
    ::chmod(QFile::encodeName(server.Name()).constData(), 0777);
    const QByteArray path = QFile::encodeName(server.Name());
    ProcessAs peer(*user, [&](int) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = Address(path);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return 92;
        static const char kQuit[] = "{\"request\":\"quit\"}\n";
        // The client may cut it off before it writes: no SIGPIPE, the cut is what is looked for.
        (void)!::send(fd, kQuit, sizeof kQuit - 1, MSG_NOSIGNAL);
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 5000) != 1)
            return 93; // neither answered nor cut off
        char answer[256];
        return ::read(fd, answer, sizeof answer) > 0 ? 94 : 0; // 0: cut off unanswered
    });
    ASSERT_TRUE(peer.Started());
    EXPECT_EQ(peer.Wait(), 0);
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_FALSE(dropped.isEmpty());
    EXPECT_EQ(dropped.first().first().toString(), u"another user"_s);
}

TEST(ChannelLinks, ALinkAtTheChannelsNameIsNotFollowed) {
    QTemporaryDir other;
    QTemporaryDir linked;
    QList<Request> asked;
    ControlServer target(other.path(), [&](const Request& request) {
        asked.append(request);
        return OkAnswer();
    });
    ASSERT_TRUE(target.Listen());
    // The folder's channel name leads to another of the user's clients.
    const QString name = ControlServerName(linked.path());
    ASSERT_TRUE(QFile::link(target.Name(), name));

    const Reply reply = Ask(linked.path(), {RequestKind::Stop, {}, {}}, 2000);
    EXPECT_EQ(reply.outcome, Reply::Outcome::Forbidden);
    EXPECT_TRUE(reply.error.contains(u"符号链接"_s)) << reply.error.toStdString();
    EXPECT_TRUE(asked.isEmpty());

    // A client starting there replaces the link, and the other client keeps its channel.
    ControlServer own(linked.path(), [](const Request&) { return OkAnswer(); });
    QString error;
    ASSERT_TRUE(own.Listen(&error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo(name).isSymLink());
    EXPECT_TRUE(QFileInfo(target.Name()).exists());
    QLocalSocket probe;
    probe.connectToServer(target.Name());
    EXPECT_TRUE(probe.waitForConnected(2000));
}

TEST(ChannelPlace, AFolderTooDeepForASocketAddressUsesTheUsersRuntimeFolder) {
    QTemporaryDir base;
    const QString deep = base.filePath(QString(60, u'a') + u'/' + QString(60, u'b'));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString name = ControlServerName(deep);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    ASSERT_FALSE(runtime.isEmpty());
    EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(runtime).absoluteFilePath());
    EXPECT_NE(QFileInfo(name).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(runtime).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(ChannelPlace, AFileInThePlaceOfAFolderIsNotAFolder) {
    QTemporaryDir base;
    const QString file = base.filePath(u"plain"_s);
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(Ask(file, {RequestKind::Status, {}, {}}, 2000).outcome, Reply::Outcome::NotAFolder);
}

} // namespace
