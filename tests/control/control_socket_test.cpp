// The control channel's socket: in the client's folder and only the user's, one client a folder, a
// socket left by a dead client taken over, a folder too deep for a socket address; and the asking
// side's answers from a folder without a client or with one that never answers.

#include "control_channel_fixture.h"

#include "control/control_address.h"
#include "control/control_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace xy::control;
using namespace Qt::StringLiterals;
using xy::test::ControlChannel;
using xy::test::TestPeer;

namespace {

// Runs the control channel over real local sockets in temporary folders. ControlServerName turns a
// folder into a socket path, ControlServer listens there and passes requests to a callback, and a
// TestPeer or a ControlAsker asks from the other end. The path is the only thing both ends share,
// so it must come out the same for the same folder. The first two tests use the fixture's running
// server and its list of requests asked; the others set up their own. Replies arrive through the
// event loop, so each question is followed by a wait.
TEST_F(ControlChannel, TheSocketIsInTheFolderAndOnlyTheUserMayOpenIt) {
    EXPECT_EQ(QFileInfo(server->Name()).canonicalPath(),
              QFileInfo(folder.path()).canonicalFilePath());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(server->Name()).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask is 077, the bits of the group and of others. A mode of 0700 or 0600 passes, while
    // 0660 leaves 060 and fails.
    EXPECT_EQ(info.st_mode & (S_IRWXG | S_IRWXO), 0u);
}

TEST_F(ControlChannel, AnotherClientInTheSameFolderIsLeftAlone) {
    // Uses the fixture's folder, where the fixture's server already listens.
    ControlServer second(folder.path(), [](const Request&) { return OkAnswer(); });
    QString error;
    EXPECT_FALSE(second.Listen(&error));
    EXPECT_TRUE(error.contains(u"another client"_s)) << error.toStdString();
    TestPeer peer(server->Name());
    peer.Send("{\"request\":\"status\"}\n");
    ASSERT_EQ(peer.Answers(1).size(), 1);
    // The request reached the fixture's own handler, so the failed Listen neither removed nor
    // replaced the first server's socket.
    EXPECT_EQ(asked.size(), 1);
}

TEST(ControlChannelFolder, ASocketLeftByAClientThatDiedIsTakenOver) {
    QTemporaryDir folder;
    const QString name = ControlServerName(folder.path());
    // A socket file nobody listens on, as a killed client leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    // The address was zeroed above, which supplies the terminating null. The path has to be
    // shorter than sun_path.
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    // Closing the descriptor does not remove the file that bind made, so the name is taken
    // although nobody answers on it.
    ASSERT_TRUE(QFileInfo::exists(name));

    ControlServer server(folder.path(), [](const Request&) { return OkAnswer(); });
    QString error;
    ASSERT_TRUE(server.Listen(&error)) << error.toStdString();
    TestPeer peer(name);
    peer.Send("{\"request\":\"status\"}\n");
    EXPECT_EQ(peer.Answers(1).size(), 1);
}

TEST(ControlChannelFolder, AFolderTooDeepForASocketAddressStillGetsAChannel) {
    QTemporaryDir base;
    // Adds 121 characters to the base folder's path, more than the 108 bytes a socket address
    // holds on Linux.
    const QString deep = base.filePath(QString(60, u'a') + u'/' + QString(60, u'b'));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString name = ControlServerName(deep);
    EXPECT_FALSE(name.startsWith(deep));
    // Another spelling of the same folder gives the same name, so a client and an asker find each
    // other however the folder was typed.
    EXPECT_EQ(ControlServerName(deep + u"/../"_s + QString(60, u'b')), name);
    ControlServer server(deep, [](const Request&) { return OkAnswer(); });
    ASSERT_TRUE(server.Listen());
    TestPeer peer(name);
    peer.Send("{\"request\":\"status\"}\n");
    EXPECT_EQ(peer.Answers(1).size(), 1);
}

TEST(ControlAskerTest, TellsAFolderWithoutAClientFromAnAnswer) {
    QTemporaryDir folder;
    ControlAsker asker(folder.path());
    QSignalSpy replied(&asker, &ControlAsker::replied);
    asker.Ask({RequestKind::Status, {}, {}});
    // Runs the event loop until the signal comes. The 5000 ms only bound a test that would
    // otherwise hang.
    ASSERT_TRUE(replied.wait(5000));
    EXPECT_EQ(replied.first().first().value<Reply>().outcome, Reply::Outcome::NoClient);

    ControlServer server(folder.path(), [](const Request&) {
        return StatusAnswer(Status{u"100001"_s, u"logged-in"_s, u"wild"_s, 3, 0, {}, {}, {}});
    });
    ASSERT_TRUE(server.Listen());
    asker.Ask({RequestKind::Status, {}, {}});
    ASSERT_TRUE(replied.wait(5000));
    // The spy still holds the first question's reply, so the new one is the last.
    const Reply reply = replied.last().first().value<Reply>();
    ASSERT_EQ(reply.outcome, Reply::Outcome::Answered);
    EXPECT_EQ(StatusFromAnswer(reply.answer).battles, 3);
}

TEST(ControlAskerTest, GivesUpOnAClientThatDoesNotAnswer) {
    QTemporaryDir folder;
    // Listens but never answers: a client whose window thread is stuck.
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(ControlServerName(folder.path())));
    ControlAsker asker(folder.path());
    QSignalSpy replied(&asker, &ControlAsker::replied);
    // 300 ms is the asker's own limit, far below the wait of 5000 ms, so the signal comes from the
    // asker giving up.
    asker.Ask({RequestKind::Status, {}, {}}, 300);
    ASSERT_TRUE(replied.wait(5000));
    // Failed and not NoClient: somebody does listen on the socket, there is just no answer.
    EXPECT_EQ(replied.first().first().value<Reply>().outcome, Reply::Outcome::Failed);
}

} // namespace
