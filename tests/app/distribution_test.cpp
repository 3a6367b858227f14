// What ships beside the programs: the example config.ini a player copies, the service unit a
// service manager reads, the demo script that a second run must not spoil, and the player's guide
// with its pictures.

#include "app/service_settings.h"
#include "util/exit_codes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kSource = QStringLiteral(XY_SOURCE_DIR);

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every key the client reads, each with a comment before it that says, in Chinese and in English,
// what goes there; the values are placeholders that can never reach a real host.
TEST(ConfigExample, NamesEveryKeyWithACommentAndOnlyPlaceholders) {
    const QByteArray text = ReadFile(kSource + u"/dist/config.ini.example"_s);
    ASSERT_FALSE(text.isEmpty());
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    const QStringList keys = {u"login_host"_s,       u"game_site"_s,       u"web_api_host"_s,
                              u"resource_base"_s,    u"update_file_url"_s, u"update_package_url"_s,
                              u"startup_page_url"_s, u"zone_host"_s,       u"zone_domain"_s,
                              u"zone_port"_s,        u"alternate_zones"_s, u"caption"_s};
    const QRegularExpression chinese(u"[\\x{4e00}-\\x{9fff}]"_s);
    const QRegularExpression english(u"[A-Za-z]{3,} [a-z]{2,}"_s);
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        qsizetype at = -1;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(key + u" ="_s))
                at = i;
        ASSERT_GE(at, 2);
        QString comment;
        for (qsizetype i = at - 1; i >= 0 && lines[i].startsWith(u';'); --i)
            comment += lines[i];
        EXPECT_TRUE(comment.contains(chinese)) << comment.toStdString();
        EXPECT_TRUE(comment.contains(english)) << comment.toStdString();
    }
    const xy::app::ServiceSettings s = xy::app::ParseServiceSettings(text);
    for (const QString& host : {s.loginHost, s.gameSite, s.webApiHost, s.zoneHost, s.zoneDomain})
        EXPECT_TRUE(host.endsWith(u"example.invalid"_s)) << host.toStdString();
    for (const QString& address : {s.resourceBase, s.updateFileUrl, s.updatePackageUrl})
        EXPECT_TRUE(address.startsWith(u"http://"_s) && address.contains(u".example.invalid"_s))
            << address.toStdString();
    EXPECT_TRUE(s.updateFileUrl.endsWith(u"/3.txt"_s));
    EXPECT_TRUE(s.updatePackageUrl.endsWith(u"/xywg.zip"_s));
    EXPECT_EQ(s.zonePort, 443);
}

// The unit as systemd reads it, with the exit codes after which another start cannot help.
TEST(ServiceUnit, SystemdAcceptsItAndItStopsRestartingForWhatARestartCannotMend) {
    const QString unit = kSource + u"/dist/systemd/xingye@.service"_s;
    const QString text = QString::fromUtf8(ReadFile(unit));
    ASSERT_FALSE(text.isEmpty());
    const auto value = [&text](const QString& key) {
        const QRegularExpression line(u"^"_s + key + u"=(.*)$"_s,
                                      QRegularExpression::MultilineOption);
        return line.match(text).captured(1).trimmed();
    };
    using namespace xy;
    EXPECT_EQ(value(u"RestartPreventExitStatus"_s).split(u' '),
              (QStringList{QString::number(ExitUsage), QString::number(ExitLoginRefused),
                           QString::number(ExitSignInNeeded), QString::number(ExitUpdateNeeded)}));
    EXPECT_EQ(value(u"Restart"_s), u"on-failure"_s);
    EXPECT_FALSE(value(u"StartLimitIntervalSec"_s).isEmpty());
    EXPECT_FALSE(value(u"StartLimitBurst"_s).isEmpty());
    // Both in [Unit], where systemd reads them.
    EXPECT_LT(text.indexOf(u"StartLimitBurst="_s), text.indexOf(u"[Service]"_s));
    EXPECT_TRUE(value(u"ExecStart"_s).contains(u" --unattended"_s));
    // The client tells its readiness and, while healthy, that it lives.
    EXPECT_EQ(value(u"Type"_s), u"notify"_s);
    EXPECT_EQ(value(u"NotifyAccess"_s), u"main"_s);
    EXPECT_GE(value(u"WatchdogSec"_s).toInt(), 120);
    EXPECT_LE(value(u"WatchdogSec"_s).toInt(), 600);

    const QString analyze = QStandardPaths::findExecutable(u"systemd-analyze"_s);
    if (analyze.isEmpty())
        GTEST_SKIP() << "systemd-analyze is not installed (Debian package systemd)";
    // A home with the program where the unit looks for it, and a runtime folder of its own.
    QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.filePath(u".local/bin"_s)));
    ASSERT_TRUE(QFile::copy(u"/bin/true"_s, home.filePath(u".local/bin/xingye"_s)));
    ASSERT_TRUE(QDir().mkpath(home.filePath(u"run"_s)));
    QFile::setPermissions(home.filePath(u"run"_s),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::copy(unit, home.filePath(u"xingye@.service"_s)));
    QProcess verify;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_RUNTIME_DIR"_s, home.filePath(u"run"_s));
    verify.setProcessEnvironment(environment);
    verify.setWorkingDirectory(home.path());
    verify.start(analyze, {u"--user"_s, u"verify"_s, u"./xingye@account-1.service"_s});
    ASSERT_TRUE(verify.waitForFinished(30000));
    const QString said =
        QString::fromUtf8(verify.readAllStandardError() + verify.readAllStandardOutput());
    EXPECT_EQ(verify.exitCode(), 0) << said.toStdString();
    // A value systemd ignores is only a warning: none may be there.
    EXPECT_TRUE(said.trimmed().isEmpty()) << said.toStdString();
}

// A second demo while one runs: refused at once, before it writes anything of the first's.
TEST(Demo, ASecondRunIsRefusedAtOnceAndTouchesNothing) {
    QTemporaryDir demo;
    const QString lockPath = demo.filePath(u"demo.lock"_s);
    const int held = ::open(lockPath.toLocal8Bit().constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0) << "the first demo holds its folder";
    QFile config(demo.filePath(u"config.ini"_s));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("the first demo's settings");
    config.close();

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XY_DEMO_DIR"_s, demo.path());
    second.setProcessEnvironment(environment);
    second.start(u"bash"_s, {kSource + u"/scripts/demo.sh"_s});
    const bool ended = second.waitForFinished(5000);
    if (!ended)
        second.kill();
    second.waitForFinished(5000);
    ::close(held);
    ASSERT_TRUE(ended) << "the second demo waits instead of refusing";
    EXPECT_EQ(second.exitCode(), 1);
    const QString err = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(err.contains(u"另一个演示正在运行"_s)) << err.toStdString();
    EXPECT_EQ(ReadFile(config.fileName()), QByteArray("the first demo's settings"));
    EXPECT_EQ(QDir(demo.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              (QStringList{u"config.ini"_s, u"demo.lock"_s}));
}

// The guide shows every picture kept for it, each one it shows is there, and each stays small
// enough for a quick page (a palette PNG of a few dozen kilobytes).
TEST(Guide, ShowsEveryKeptPictureAndEachPictureItShowsExists) {
    const QString guide = QString::fromUtf8(ReadFile(kSource + u"/docs/使用说明.md"_s));
    ASSERT_FALSE(guide.isEmpty());
    QStringList shown;
    static const QRegularExpression picture(u"!\\[[^\\]]*\\]\\(images/([^)\\s]+)\\)"_s);
    for (const QRegularExpressionMatch& match : picture.globalMatch(guide))
        shown.append(match.captured(1));
    shown.removeDuplicates();
    shown.sort();
    const QDir images(kSource + u"/docs/images"_s);
    EXPECT_EQ(shown.join(u' ').toStdString(),
              images.entryList({u"*.png"_s}, QDir::Files, QDir::Name).join(u' ').toStdString());
    for (const QString& name : shown) {
        const QFileInfo file(images.filePath(name));
        EXPECT_TRUE(file.exists()) << name.toStdString();
        EXPECT_LT(file.size(), 40 * 1024) << name.toStdString();
    }
}

} // namespace
