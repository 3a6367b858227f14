// xingye --push-test: one line per channel with what its service answered, no display, and the
// exit code that says whether all of them took the message.

#include "tests/push/push_fixture.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

// exitCode starts at -1, which is neither of the two codes the tests expect.
struct CommandRun {
    int exitCode = -1;
    QStringList lines;
};

// Runs the built client as a process of its own, so the exit code and the output are those a
// user's shell would get. waitForFinished blocks without running this thread's event loop, so the
// receiver's answers cannot depend on that loop.
CommandRun PushTest(const QString& folder) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without the display variables, and without a platform plugin chosen for the test run itself,
    // the command has to manage with no display at all.
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(XY_CLIENT_PROGRAM), {u"--push-test"_s, u"--workdir"_s, folder});
    EXPECT_TRUE(process.waitForFinished(60000));
    CommandRun run;
    run.exitCode = process.exitCode();
    // The output ends with a line break; skipping empty parts keeps that from adding an empty last
    // line.
    run.lines =
        QString::fromLocal8Bit(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

// The file is closed on return, so the client process finds the whole text.
void WriteOptions(const QTemporaryDir& folder, const QString& text) {
    QFile file(folder.filePath(u"options.ini"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

TEST(PushTestCommand, EveryChannelDeliveredExitsZero) {
    LoopbackHttpServer receiver;
    receiver.SetAnswer({200, R"({"code":0,"message":""})"});
    QTemporaryDir folder;
    // arg replaces both places of %1, so the two channels share one receiver and are told apart by
    // the path of the request.
    WriteOptions(folder, u"[push]\nwebhook_url = %1/hook\n[push.serverchan]\nservice = serverchan\n"
                         u"address = %1\n"_s.arg(receiver.Base()));
    {
        // The inner block closes the file before the client starts. The permissions are narrowed
        // to the owner before the key is written, not after.
        QFile secrets(folder.filePath(u"push-secrets.ini"_s));
        ASSERT_TRUE(secrets.open(QIODevice::WriteOnly));
        secrets.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        secrets.write("serverchan.key = SCTkey42\n");
    }
    const CommandRun run = PushTest(folder.path());
    EXPECT_EQ(run.exitCode, 0) << run.lines.join(u'\n').toStdString();
    // Comparing whole lists also fixes the order, the webhook before the named channel, which is
    // why the second request below is the serverchan one.
    EXPECT_EQ(
        run.lines,
        (QStringList{u"[webhook] Webhook：已送达。HTTP 200：{\"code\":0,\"message\":\"\"}"_s,
                     u"[serverchan] Server酱：已送达。HTTP 200：{\"code\":0,\"message\":\"\"}"_s}));
    ASSERT_EQ(receiver.Requests().size(), 2);
    EXPECT_EQ(receiver.Requests()[1].target, "/SCTkey42.send");
}

TEST(PushTestCommand, AServicesRefusalIsPrintedAndExitsOne) {
    LoopbackHttpServer receiver;
    // The line must show the service's own reason, taken out of errmsg, and after it the status
    // with the whole body.
    receiver.SetAnswer({403, R"({"errcode":300001,"errmsg":"token is not exist"})"});
    QTemporaryDir folder;
    WriteOptions(folder,
                 u"[push.dingtalk]\nservice = dingtalk\naddress = %1\n"_s.arg(receiver.Base()));
    {
        QFile secrets(folder.filePath(u"push-secrets.ini"_s));
        ASSERT_TRUE(secrets.open(QIODevice::WriteOnly));
        secrets.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        secrets.write("dingtalk.key = wrongtoken\n");
    }
    const CommandRun run = PushTest(folder.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.lines,
              QStringList{u"[dingtalk] 钉钉群机器人：推送服务没有收下这条消息：token is not "
                          u"exist。HTTP 403：{\"errcode\":300001,\"errmsg\":\"token is not "
                          u"exist\"}"_s});
    // The key from the secrets file must not appear in what the command prints, not even when the
    // service refuses it.
    EXPECT_FALSE(run.lines.join(u'\n').contains(u"wrongtoken"));
}

TEST(PushTestCommand, NoChannelExitsOne) {
    // The folder stays empty: no options.ini and no secrets file.
    QTemporaryDir folder;
    const CommandRun run = PushTest(folder.path());
    EXPECT_EQ(run.exitCode, 1);
    // Stops the test before lines[0] is read from an empty list.
    ASSERT_EQ(run.lines.size(), 1);
    EXPECT_TRUE(run.lines[0].startsWith(u"没有设置推送渠道"));
}

} // namespace
