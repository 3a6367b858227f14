// The bundle of a folder where a real client plays on the simulator: known secrets written into
// the folder (a kept cookie, push keys, a webhook address with its key in path and query, a fleet
// token), the client signs in, fights and logs its packets; the bundle made by xingye-ctl while
// it runs holds its status, and nowhere in it, as text or as hex, is any of those secrets, the
// login key or a cookie value the game set.

#include "control/control_client.h"
#include "sim/simulator.h"
#include "tests/support/live_programs.h"
#include "zip_reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

void Write(const QString& path, const QByteArray& bytes, bool secret = false) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    if (secret)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
}

control::Status StatusOf(const QString& folder) {
    const control::Reply reply = control::Ask(folder, {control::RequestKind::Status, {}, {}});
    return reply.outcome == control::Reply::Outcome::Answered
               ? control::StatusFromAnswer(reply.answer)
               : control::Status{};
}

const QList<QByteArray> kKnownSecrets{"KEPT-C00KIE-8a7f3", "PUSH-KEY-51c0e9", "MAIL-PASS-77d2",
                                      "HOOKPATH-9e1b",     "HOOKQUERY-44fa",  "FLEET-TOKEN-0c3d"};

TEST(BundleLive, HoldsWhatHappenedAndNoSecretOfThePlayingFolder) {
    sim::SimulatorOptions simOptions;
    simOptions.autoSignIn = true;
    simOptions.autoSignInDelayMs = 200;
    sim::Simulator simulator(simOptions);
    ASSERT_TRUE(simulator.StartInThread()) << simulator.ErrorText().toStdString();
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"account-1"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDir at(folder);
    ASSERT_TRUE(simulator.WriteClientConfig(at.filePath(u"config.ini"_s)));
    Write(at.filePath(u"config.ini"_s), "\nfleet_token = FLEET-TOKEN-0c3d\n");
    Write(at.filePath(u"sign-in.cookies"_s),
          "#HttpOnly_.other.example.invalid\tTRUE\t/\tFALSE\t1999999999\tsid\tKEPT-C00KIE-8a7f3\n",
          true);
    Write(at.filePath(u"options.ini"_s),
          "[push]\nwebhook_url = http://127.0.0.1:9/HOOKPATH-9e1b?key=HOOKQUERY-44fa\n"
          "[push.mail]\nservice = email\nuser = player@example.invalid\n");
    Write(at.filePath(u"push-secrets.ini"_s),
          "mail.key = MAIL-PASS-77d2\nbark.key = PUSH-KEY-51c0e9\n", true);
    Write(at.filePath(u"plan.ini"_s), "[task1]\nkind = wild\n");

    QProcess client;
    client.setStandardOutputFile(QProcess::nullDevice());
    client.setStandardErrorFile(at.filePath(u"client.log"_s));
    client.setProcessEnvironment(test::ClientEnvironment());
    client.start(QStringLiteral(XY_CLIENT_PROGRAM),
                 {u"--workdir"_s, folder, u"--config"_s, at.filePath(u"config.ini"_s),
                  u"--packet-log"_s, at.filePath(u"packets.log"_s), u"--start"_s, u"wild"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return StatusOf(folder).battles >= 2; }, 120000))
        << StatusOf(folder).lastLog.toStdString();

    const QString zip = dir.filePath(u"bundle.zip"_s);
    QProcess ctl;
    ctl.start(QStringLiteral(XY_CTL_PROGRAM), {u"bundle"_s, folder, u"-o"_s, zip});
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctl.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(ctl.exitCode(), 0) << ctl.readAllStandardError().toStdString();
    ctl.start(QStringLiteral(XY_CTL_PROGRAM), {u"quit"_s, folder});
    ASSERT_TRUE(ctl.waitForFinished(30000));
    ASSERT_TRUE(client.waitForFinished(30000));

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(zip).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto entries = UnpackZip(zip);
    QMap<QString, QByteArray> files;
    for (const auto& [name, bytes] : entries)
        files.insert(name, bytes);
    for (const char* name :
         {"README.txt", "versions.txt", "status.json", "statistics.txt", "options.ini", "plan.ini",
          "config.ini", "status.log", "client.log", "packets.log"})
        EXPECT_TRUE(files.contains(QString::fromLatin1(name))) << name;
    for (const QString& name : files.keys()) {
        EXPECT_FALSE(name.contains(u"sign-in"_s) || name.contains(u"push-secrets"_s) ||
                     name.startsWith(u"browser"_s))
            << name.toStdString();
    }
    // What happened is there: the fights, and the packets both ways.
    EXPECT_TRUE(QString::fromUtf8(files.value(u"status.log"_s)).contains(u"战斗"_s));
    EXPECT_TRUE(files.value(u"packets.log"_s).contains(" S->C "));
    EXPECT_TRUE(files.value(u"status.json"_s).contains("\"battles\""));
    EXPECT_TRUE(files.value(u"statistics.txt"_s).contains("stats-"));

    QList<QByteArray> secrets = kKnownSecrets;
    secrets.append(simulator.LastLoginKey());
    secrets.append(simulator.CookieValuesSet());
    ASSERT_FALSE(simulator.LastLoginKey().isEmpty());
    for (const QByteArray& secret : secrets) {
        if (secret.size() < 4)
            continue;
        for (const auto& [name, bytes] : entries)
            EXPECT_FALSE(ShowsSecret(bytes, secret))
                << name.toStdString() << " shows a secret of " << secret.size() << " bytes";
    }
}

} // namespace
