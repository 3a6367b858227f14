// xingye-ctl bundle: its command line, and the real program writing a bundle of a folder where no
// client runs.

#include "ctl/bundle_command.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

// Exercises the bundle command at two levels: ParseBundleCommand on command lines given as plain
// text, then the built program run as a child process on temporary folders. Args puts the program
// and command words in front and splits at spaces, dropping empty parts, so an empty line becomes
// the bare command and no argument built this way can contain a space.
QStringList Args(const char* line) {
    return (u"xingye-ctl bundle "_s + QString::fromUtf8(line)).split(u' ', Qt::SkipEmptyParts);
}

// A wrong command line is said in the words of the other commands.
TEST(BundleCommandLine, SaysAWrongCommandLineInChinese) {
    // The whole sentence is compared, so rewording a message in the parser needs the same change
    // here.
    const struct {
        const char* line;
        QString said;
    } cases[] = {
        {"", u"没有给出工作文件夹"_s},
        {"a b", u"bundle 只能跟一个工作文件夹"_s},
        {"a -o", u"-o 后面缺少文件名"_s},
        {"a --since soon", u"--since 后面要跟时长，如 24h、30m 或 2d"_s},
        {"a --json", u"未知的选项 --json"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ctl::ParseBundleCommand(Args(c.line)).error, c.said) << c.line;
}

// Options may stand before or after the folder. Spans become seconds: 24h is 24 * 3600 = 86400,
// 30m is 1800 and 2d is 172800. A span of zero is a usage error.
TEST(BundleCommandLine, TakesOneFolderAnOutputAndASpan) {
    struct Case {
        const char* line;
        bool usageError;
        const char* output;
        qint64 sinceSec; // -1: none
    };
    for (const Case& c :
         {Case{"a", false, "", -1}, Case{"a -o b.zip", false, "b.zip", -1},
          Case{"--output=b.zip a --since 24h", false, "b.zip", 86400},
          Case{"--since 30m a", false, "", 1800}, Case{"a --since 2d", false, "", 172800},
          Case{"", true, "", -1}, Case{"a b", true, "", -1}, Case{"a -o", true, "", -1},
          Case{"a --since soon", true, "", -1}, Case{"a --since 0h", true, "", -1},
          Case{"a --json", true, "", -1}}) {
        const ctl::BundleCommand command = ctl::ParseBundleCommand(Args(c.line));
        EXPECT_EQ(!command.error.isEmpty(), c.usageError) << c.line;
        if (c.usageError)
            continue;
        EXPECT_EQ(command.folder, u"a"_s) << c.line;
        EXPECT_EQ(command.output, QString::fromLatin1(c.output)) << c.line;
        // A missing span maps to -1, which no accepted span can equal.
        EXPECT_EQ(command.since ? command.since->count() : -1, c.sinceSec) << c.line;
    }
}

TEST(BundleProgram, WritesABundleOfAFolderWithoutAClient) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"account-1"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    QProcess ctl;
    // Without -o the bundle lands in the current directory, so the child runs in the temporary
    // folder, where the search below finds it and from which it is removed with the test.
    ctl.setWorkingDirectory(dir.path());
    ctl.start(QStringLiteral(XY_CTL_PROGRAM), {u"bundle"_s, folder});
    ASSERT_TRUE(ctl.waitForFinished(30000));
    EXPECT_EQ(ctl.exitCode(), 0) << ctl.readAllStandardError().toStdString();
    const QStringList zips = QDir(dir.path()).entryList({u"xingye-diag-account-1-*.zip"_s});
    ASSERT_EQ(zips.size(), 1);
    EXPECT_TRUE(QString::fromUtf8(ctl.readAllStandardOutput()).contains(zips.first()));

    QProcess notAFolder;
    notAFolder.start(QStringLiteral(XY_CTL_PROGRAM),
                     {u"bundle"_s, dir.filePath(u"nothing"_s), u"-o"_s, dir.filePath(u"x.zip"_s)});
    ASSERT_TRUE(notAFolder.waitForFinished(30000));
    // A folder that does not exist gives exit code 1, and nothing may be left at the path named
    // with -o.
    EXPECT_EQ(notAFolder.exitCode(), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"x.zip"_s)));
}

} // namespace
