// What ships beside the programs: the example config.ini a player copies, the service unit a
// service manager reads, the demo script that a second run must not spoil, and the player's guide
// with its pictures.

#include "app/config_placeholders.h"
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
    // Every address of the example is known for a placeholder, so a copy left unchanged is said.
    EXPECT_EQ(xy::app::PlaceholderKeys(s),
              (QStringList{u"login_host"_s, u"game_site"_s, u"web_api_host"_s, u"resource_base"_s,
                           u"update_file_url"_s, u"update_package_url"_s, u"zone_host"_s,
                           u"zone_domain"_s}));
}

// The units as systemd reads them: the windowed one of the desktop session and its twin without
// a display, each with the exit codes after which another start cannot help.
struct UnitCase {
    const char* file;     // in dist/systemd
    const char* program;  // what ExecStart runs, from ~/.local/bin
    const char* wantedBy; // the target that starts it
    bool exitsForASignIn; // ends with 6 instead of waiting for a sign-in
};

class ServiceUnit : public testing::TestWithParam<UnitCase> {};

TEST_P(ServiceUnit, SystemdAcceptsItAndItStopsRestartingForWhatARestartCannotMend) {
    const UnitCase& unitCase = GetParam();
    const QString name = QString::fromLatin1(unitCase.file);
    const QString unit = kSource + u"/dist/systemd/"_s + name;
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
    EXPECT_EQ(value(u"StartLimitIntervalSec"_s), u"600"_s);
    EXPECT_EQ(value(u"StartLimitBurst"_s), u"5"_s);
    // Both in [Unit], where systemd reads them.
    EXPECT_LT(text.indexOf(u"StartLimitBurst="_s), text.indexOf(u"[Service]"_s));
    const QString exec = value(u"ExecStart"_s);
    EXPECT_TRUE(exec.contains(u" --unattended"_s));
    EXPECT_TRUE(exec.startsWith(u"%h/.local/bin/"_s + QString::fromLatin1(unitCase.program) + u' '))
        << exec.toStdString();
    EXPECT_EQ(exec.contains(u" --exit-when-sign-in-needed"_s), unitCase.exitsForASignIn)
        << exec.toStdString();
    EXPECT_EQ(value(u"WantedBy"_s), QString::fromLatin1(unitCase.wantedBy));
    // The client tells its readiness and, while healthy, that it lives.
    EXPECT_EQ(value(u"Type"_s), u"notify"_s);
    EXPECT_EQ(value(u"NotifyAccess"_s), u"main"_s);
    EXPECT_GE(value(u"WatchdogSec"_s).toInt(), 120);
    EXPECT_LE(value(u"WatchdogSec"_s).toInt(), 600);

    const QString analyze = QStandardPaths::findExecutable(u"systemd-analyze"_s);
    if (analyze.isEmpty())
        GTEST_SKIP() << "systemd-analyze is not installed (Debian package systemd)";
    // A home with a stand-in program where the unit looks for it, and a runtime folder of its
    // own.
    QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.filePath(u".local/bin"_s)));
    ASSERT_TRUE(QFile::copy(
        u"/bin/true"_s, home.filePath(u".local/bin/"_s + QString::fromLatin1(unitCase.program))));
    ASSERT_TRUE(QDir().mkpath(home.filePath(u"run"_s)));
    QFile::setPermissions(home.filePath(u"run"_s),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::copy(unit, home.filePath(name)));
    QProcess verify;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_RUNTIME_DIR"_s, home.filePath(u"run"_s));
    verify.setProcessEnvironment(environment);
    verify.setWorkingDirectory(home.path());
    QString instance = name;
    instance.replace(u"@."_s, u"@account-1."_s);
    verify.start(analyze, {u"--user"_s, u"verify"_s, u"./"_s + instance});
    ASSERT_TRUE(verify.waitForFinished(30000));
    const QString said =
        QString::fromUtf8(verify.readAllStandardError() + verify.readAllStandardOutput());
    EXPECT_EQ(verify.exitCode(), 0) << said.toStdString();
    // A value systemd ignores is only a warning: none may be there.
    EXPECT_TRUE(said.trimmed().isEmpty()) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Units, ServiceUnit,
                         testing::Values(UnitCase{"xingye@.service", "xingye",
                                                  "graphical-session.target", true},
                                         UnitCase{"xingye-headless@.service", "xingye-headless",
                                                  "default.target", false}),
                         [](const testing::TestParamInfo<UnitCase>& info) {
                             return info.param.exitsForASignIn ? std::string("Windowed")
                                                               : std::string("Headless");
                         });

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

// The demo script in a folder of its own, with stand-ins for the programs it runs: the simulators
// write their settings and wait, the client and the accounts window save a picture where they are
// told to (or fail, when the folder's file fail-client exists), and xvfb-run runs what it is given.
class DemoRerun : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(root.filePath(u"scripts"_s)));
        ASSERT_TRUE(QDir().mkpath(root.filePath(u"build"_s)));
        ASSERT_TRUE(QDir().mkpath(root.filePath(u"bin"_s)));
        for (const char* script : {"demo.sh", "screenshots.sh"})
            ASSERT_TRUE(QFile::copy(kSource + u"/scripts/"_s + QString::fromLatin1(script),
                                    root.filePath(u"scripts/"_s + QString::fromLatin1(script))));
        // The value after an option, in a stand-in's arguments.
        const QByteArray valueOf = "value() { while [ $# -gt 1 ]; do [ \"$1\" = \"$OPTION\" ] && "
                                   "{ echo \"$2\"; return; }; shift; done; }\n";
        Write(u"build/xingye-sim"_s, "#!/bin/bash\n" + valueOf +
                                         "config=$(OPTION=--write-config value \"$@\")\n"
                                         "echo '[services]' >\"$config\"\nexec sleep 60\n");
        Write(u"build/xingye"_s,
              "#!/bin/bash\n" + valueOf +
                  "[ -e \"$DEMO_ROOT/fail-client\" ] && exit 1\n"
                  "out=$(OPTION=--screenshots value \"$@\")\n"
                  "[ -n \"$out\" ] && { echo png >\"$out/main-window.png\"; exit 0; }\n"
                  "out=$(OPTION=--capture value \"$@\")\n"
                  "[ -n \"$out\" ] && echo png >\"$out/wild-battle-window.png\"\nexit 0\n");
        // It fails where a folder of its list is not there.
        Write(u"build/xingye-accounts"_s,
              "#!/bin/bash\n" + valueOf +
                  "list=$(OPTION=--accounts-file value \"$@\")\n"
                  "for p in $(sed -n 's/^[0-9]*.path=//p' \"$list\"); do\n"
                  "  [ -d \"$p\" ] || exit 1\ndone\n"
                  "echo png >\"$(OPTION=--capture value \"$@\")\"\n");
        Write(u"bin/xvfb-run"_s,
              "#!/bin/bash\nwhile [ \"${1:-}\" != \"${1#-}\" ]; do\n"
              "  case $1 in -s) shift 2 ;; *) shift ;; esac\ndone\nexec \"$@\"\n");
    }

    void Write(const QString& name, const QByteArray& text) {
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    // One run without a display; its exit code and what it said.
    std::pair<int, QString> RunDemo(const QString& demoDir = {}) {
        QProcess demo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(u"PATH"_s,
                           root.filePath(u"bin"_s) + u':' + environment.value(u"PATH"_s));
        environment.insert(u"DEMO_ROOT"_s, root.path());
        environment.remove(u"XY_DEMO_DIR"_s);
        if (!demoDir.isEmpty())
            environment.insert(u"XY_DEMO_DIR"_s, demoDir);
        demo.setProcessEnvironment(environment);
        demo.start(u"bash"_s, {root.filePath(u"scripts/demo.sh"_s)});
        if (!demo.waitForFinished(60000))
            demo.kill();
        demo.waitForFinished(5000);
        return {demo.exitCode(),
                QString::fromUtf8(demo.readAllStandardOutput() + demo.readAllStandardError())};
    }

    QStringList Pictures(const QString& folder) const {
        return QDir(root.filePath(folder)).entryList({u"*.png"_s}, QDir::Files, QDir::Name);
    }

    QTemporaryDir root;
};

// A run that fails keeps the last run's pictures and counts them; one that finishes puts its own in
// their place.
TEST_F(DemoRerun, KeepsTheLastPicturesUntilANewRunHasItsOwn) {
    const auto [first, firstSaid] = RunDemo();
    ASSERT_EQ(first, 0) << firstSaid.toStdString();
    const QStringList made = {u"accounts-window.png"_s, u"main-window.png"_s,
                              u"wild-battle-window.png"_s};
    ASSERT_EQ(Pictures(u"demo-run/pictures"_s), made) << firstSaid.toStdString();
    EXPECT_TRUE(firstSaid.contains(u"demo-run/pictures/ (3 PNG files)"_s))
        << firstSaid.toStdString();

    Write(u"fail-client"_s, "");
    const auto [second, secondSaid] = RunDemo();
    EXPECT_NE(second, 0) << secondSaid.toStdString();
    EXPECT_EQ(Pictures(u"demo-run/pictures"_s), made) << secondSaid.toStdString();
    EXPECT_TRUE(secondSaid.contains(u"demo-run/pictures/ (3 PNG files of an earlier run, kept)"_s))
        << secondSaid.toStdString();
    EXPECT_FALSE(secondSaid.contains(u"(0 PNG files"_s)) << secondSaid.toStdString();

    // Finished again: the new pictures, and only those.
    QFile::remove(root.filePath(u"fail-client"_s));
    Write(u"demo-run/pictures/from-an-old-version.png"_s, "png");
    const auto [third, thirdSaid] = RunDemo();
    ASSERT_EQ(third, 0) << thirdSaid.toStdString();
    EXPECT_EQ(Pictures(u"demo-run/pictures"_s), made);
    EXPECT_FALSE(QFileInfo::exists(root.filePath(u"demo-run/pictures.new"_s)));
    EXPECT_TRUE(thirdSaid.contains(u"demo-run/pictures/ (3 PNG files)"_s))
        << thirdSaid.toStdString();
}

// XY_DEMO_DIR may name a folder anywhere: the accounts window's list still names its folders.
TEST_F(DemoRerun, RunsInAFolderNamedByAnAbsolutePath) {
    QTemporaryDir elsewhere;
    const auto [code, said] = RunDemo(elsewhere.filePath(u"demo"_s));
    EXPECT_EQ(code, 0) << said.toStdString();
    EXPECT_TRUE(QFile::exists(elsewhere.filePath(u"demo/pictures/accounts-window.png"_s)))
        << said.toStdString();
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
