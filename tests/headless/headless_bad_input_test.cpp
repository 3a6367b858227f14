// xingye-headless where things go wrong: a working folder on a full disk, SIGTERM while the login
// is out, and two clients started on one folder. Each is said, nothing kept is lost, and the exit
// code is the documented one.

#include "headless_support.h"
#include "tests/support/full_disk.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <thread>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

using HeadlessBadInput = HeadlessOnSimulator;

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Nothing can be written beyond a few bytes (the client's files all fail as on a full disk): it
// still logs in and plays, the kept sign-in stays as it was, and SIGTERM ends it with 0.
TEST_F(HeadlessBadInput, AFullDiskCostsItsFilesButNeitherThePlayNorTheKeptSignIn) {
    StartSimulator();
    KeepSignIn();
    const QByteArray kept = Contents(KeptFile());
    ASSERT_FALSE(kept.isEmpty());
    {
        // The child inherits the limit at its start; this process gets its own back at once.
        const FullDisk full(16);
        ASSERT_TRUE(full.Active());
        Launch(
            {u"--start"_s, u"wild"_s, u"--packet-log"_s, QDir(folder).filePath(u"packets.log"_s)});
    }
    ASSERT_TRUE(WaitForBattles(2)) << Stderr().toStdString();
    Terminate(client);
    EXPECT_EQ(EndCode(15000), 0) << Stderr().toStdString();
    const QString err = Stderr();
    EXPECT_TRUE(err.contains(u"数据包日志写入失败"_s)) << err.toStdString();
    EXPECT_EQ(Contents(KeptFile()), kept);
    EXPECT_LE(QFileInfo(QDir(folder).filePath(u"status.log"_s)).size(), 16);
}

// SIGTERM while the web zone login of the start is out: once the answer comes the client ends
// with 0, connects to nothing, and the kept sign-in is the same file.
TEST_F(HeadlessBadInput, SigtermDuringTheLoginEndsWithZeroAndKeepsTheSignIn) {
    StartSimulator();
    KeepSignIn();
    const QByteArray kept = Contents(KeptFile());
    std::atomic<bool> asked = false;
    std::atomic<bool> release = false;
    simulator->SetWebHook([&](const sim::WebRequest& request) -> std::optional<sim::WebAnswer> {
        if (request.path == "/fcgi-bin/login2") {
            asked = true;
            for (int waited = 0; !release && waited < 20000; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    });
    Launch({u"--start"_s, u"wild"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.load(); }, 20000)) << Stderr().toStdString();
    Terminate(client);
    QTest::qWait(300);
    release = true;
    EXPECT_EQ(EndCode(20000), 0) << Stderr().toStdString();
    EXPECT_TRUE(simulator->Connections().empty());
    EXPECT_EQ(Contents(KeptFile()), kept);
    simulator->SetWebHook({});
}

// A second client on a folder in use says who holds it and ends with 3; the first plays on.
TEST_F(HeadlessBadInput, ASecondClientOnTheFolderEndsWithThree) {
    StartSimulator();
    KeepSignIn();
    Launch({});
    ASSERT_TRUE(WaitForPhase(u"logged-in"_s)) << Stderr().toStdString();
    Launch({}, second);
    EXPECT_EQ(EndCode(second, 15000), 3);
    const QString err = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(err.contains(u"另一个星野王国挂机助手正在使用工作文件夹"_s)) << err.toStdString();
    EXPECT_EQ(Phase(), u"logged-in"_s);
    Terminate(client);
    EXPECT_EQ(EndCode(15000), 0);
}

} // namespace
