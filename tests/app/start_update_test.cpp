// The update check at the start, before the sign-in: a new version, no update address, an update
// file that cannot be read, and nobody to click for the question.

#include "sign_in_fixture.h"

#include "util/exit_codes.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace xy;
using xy::test::SignInTest;

namespace {

TEST_F(SignInTest, ANewVersionEndsTheProgramWhenThePlayerSaysNo) {
    sim::SimulatorOptions options;
    options.versionText = QStringLiteral("1.1");
    answerYes = false;
    StartAgainst(options);

    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].kind, ui::MessageKind::YesNo);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("最新版本：V1.1")));
    EXPECT_EQ(messages[0].title, QStringLiteral("最新版本:1.1当前版本:V1.0   "));
    EXPECT_EQ(endCode, ExitUpdateNeeded);
    EXPECT_TRUE(urls.opened.isEmpty());
    // It ends before the working folders are made and before the login page is asked for.
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("work"))).exists());
    QTest::qWait(300);
    EXPECT_EQ(simulator->WebCallCount("/cgi-bin/login"), 0);
}

TEST_F(SignInTest, ANewVersionOpensThePackageWhenThePlayerSaysYesAndStillEnds) {
    sim::SimulatorOptions options;
    options.versionText = QStringLiteral("0.9");
    answerYes = true;
    StartAgainst(options);

    EXPECT_EQ(endCode, ExitUpdateNeeded);
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_TRUE(urls.opened[0].endsWith(QStringLiteral("/xywg.zip")));
    EXPECT_EQ(client->Windows().SignIn(), nullptr);
}

// No update address: there is nothing to check, and the sign-in goes on with one line that says
// so.
TEST_F(SignInTest, WithoutAnUpdateAddressNothingIsCheckedAndTheSignInGoesOn) {
    StartAgainst(sim::SimulatorOptions{}, QStringLiteral(XY_SIGNIN_HELPER), [](QByteArray& ini) {
        ini.replace(QByteArray("update_file_url="), QByteArray("; update_file_url="));
    });
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(endCode.has_value());
    EXPECT_EQ(
        RunLog(),
        QStringLiteral("·未设置更新地址（config.ini 的 update_file_url），不检查更新\r\n\r\n"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return simulator->WebCallCount("/cgi-bin/login") > 0; }, 30000));
    EXPECT_EQ(simulator->WebCallCount("/update/3.txt"), 0);
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("work/ckwz"))).exists());
}

// An update file that cannot be fetched, or holds no version, is no new version: the player is
// told what went wrong and where, and the program ends as after the update question.
TEST_F(SignInTest, AnUpdateFileThatCannotBeReadIsSaidAsSuchAndEndsTheProgram) {
    const quint16 closedPort = test::ClosedLoopbackPort();
    ASSERT_NE(closedPort, 0);
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/3.txt").arg(closedPort);
    struct Case {
        const char* name;
        QString versionText;
        QString address; // empty: the simulator's
        QString why;
    };
    const Case cases[] = {
        {"unreachable", QStringLiteral("1.0"), unreachable,
         QStringLiteral("无法下载 ") + unreachable},
        {"no version", QString(), {}, QStringLiteral(" 中没有版本号")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        endCode.reset();
        sim::SimulatorOptions options;
        options.versionText = c.versionText;
        StartAgainst(options, QStringLiteral(XY_SIGNIN_HELPER), [&](QByteArray& ini) {
            if (!c.address.isEmpty())
                ini.replace(QByteArray("update_file_url="),
                            "update_file_url=" + c.address.toUtf8() + "\n; was=");
        });
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].kind, ui::MessageKind::Ok);
        EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("无法检查更新：")))
            << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(c.why)) << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(QStringLiteral("update_file_url")));
        EXPECT_FALSE(messages[0].text.contains(QStringLiteral("新版本")));
        EXPECT_EQ(endCode, ExitNoConnection);
        EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("work"))).exists());
        client.reset();
        simulator.reset();
    }
}

// Nobody to click: the update question and the message of a failed connection wait for nobody.
// Each goes to the status log, and the program ends with its own code.
TEST_F(SignInTest, WithNobodyToClickNoBoxWaitsAndEachEndHasItsCode) {
    ui::SetNobodyToClick(true);
    {
        sim::SimulatorOptions options;
        options.versionText = QStringLiteral("1.1");
        StartAgainst(options);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(endCode, ExitUpdateNeeded);
        EXPECT_TRUE(
            RunLog().contains(QStringLiteral("有新版本 V1.1（当前版本 V1.0），请先更新再启动")))
            << RunLog().toStdString();
        EXPECT_TRUE(urls.opened.isEmpty());
        client.reset();
        simulator.reset();
    }
    endCode.reset();
    const QByteArray closedPort = QByteArray::number(test::ClosedLoopbackPort());
    ASSERT_NE(closedPort, "0");
    sim::SimulatorOptions options;
    options.autoSignIn = true;
    options.autoSignInDelayMs = 200;
    StartAgainst(options, QStringLiteral(XY_SIGNIN_HELPER), [&](QByteArray& ini) {
        ini.replace(QByteArray("zone_port="), "zone_port=" + closedPort + "\n; was=");
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return endCode.has_value(); }, 60000));
    EXPECT_EQ(endCode, ExitNoConnection);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(RunLog().contains(QStringLiteral("与服务器连接失败 连接 127.0.0.1:") +
                                  QString::fromLatin1(closedPort)))
        << RunLog().toStdString();
}

} // namespace
