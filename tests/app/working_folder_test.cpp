// The working folder, its subfolders and the command line that moves it.

#include "app/working_folder.h"
#include "app/working_folder_lock.h"
#include "tests/support/read_only_mount.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace xy::app;

namespace {

// Checks how the client's folder paths are derived, created and locked, and how the command line
// overrides them. ParseCommandLine turns an argument list into a CommandLine whose error text is
// empty when it was understood, and ResolveWorkingFolder turns that into the root, settings,
// pictures and config file paths. The path and option tests compare strings, while the creation
// and lock tests work on real temporary directories. A lock lives as long as its object, so the
// scopes in the lock tests decide who holds a folder and when.
TEST(WorkingFolder, FollowsTheXdgDataHome) {
#ifdef Q_OS_WIN
    EXPECT_EQ(DefaultWorkingFolder(u"C:/x"_s, u"C:/home"_s), u"C:\\MoLan"_s);
#else
    EXPECT_EQ(DefaultWorkingFolder(u"/data/share"_s, u"/home/p"_s), u"/data/share/MoLan"_s);
    // An empty data home counts as unset and falls back to .local/share under the home folder.
    EXPECT_EQ(DefaultWorkingFolder({}, u"/home/p"_s), u"/home/p/.local/share/MoLan"_s);
    // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
    EXPECT_EQ(DefaultWorkingFolder(u"relative"_s, u"/home/p"_s), u"/home/p/.local/share/MoLan"_s);
    // A trailing slash must not end up doubled in the joined path.
    EXPECT_EQ(DefaultWorkingFolder(u"/data/share/"_s, u"/home/p"_s), u"/data/share/MoLan"_s);
#endif
}

TEST(WorkingFolder, HasTheSettingsAndPictureFolders) {
    const WorkingFolder folder = MakeWorkingFolder(u"/w/MoLan"_s);
    // The expected paths go through toNativeSeparators because the result uses the platform's
    // separators; on Linux the call changes nothing.
    EXPECT_EQ(folder.root, QDir::toNativeSeparators(u"/w/MoLan"_s));
    EXPECT_EQ(folder.settings, QDir::toNativeSeparators(u"/w/MoLan/ckwz"_s));
    EXPECT_EQ(folder.pictures, QDir::toNativeSeparators(u"/w/MoLan/cktp"_s));
    EXPECT_EQ(folder.configFile, QDir::toNativeSeparators(u"/w/MoLan/config.ini"_s));
    // An explicit config file replaces root/config.ini and is expected exactly as given, even
    // though it lies outside the root.
    EXPECT_EQ(MakeWorkingFolder(u"/w"_s, u"/etc/x.ini"_s).configFile, u"/etc/x.ini"_s);
}

TEST(WorkingFolder, CreatesTheThreeFoldersAndLeavesExistingOnesAlone) {
    QTemporaryDir dir;
    // The MoLan folder does not exist yet inside the temporary directory, so the root has to be
    // created along with its two subfolders.
    const WorkingFolder folder = MakeWorkingFolder(dir.filePath(u"MoLan"_s));
    EXPECT_TRUE(CreateWorkingFolders(folder));
    EXPECT_TRUE(QFileInfo(folder.settings).isDir());
    EXPECT_TRUE(QFileInfo(folder.pictures).isDir());
    // Stands for settings saved by an earlier start. The second CreateWorkingFolders call must
    // report success on folders that already exist and must not remove what is in them.
    QFile keep(QDir(folder.settings).filePath(u"1.ini"_s));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("5");
    keep.close();
    EXPECT_TRUE(CreateWorkingFolders(folder));
    EXPECT_TRUE(QFileInfo::exists(keep.fileName()));
}

TEST(CommandLine, TakesTheWorkdirAndConfigOptions) {
    // The list starts with the program name, as argv does, and the parser must not take it for a
    // stray word.
    const CommandLine line = ParseCommandLine(
        {u"xingye"_s, u"--workdir"_s, u"/tmp/w"_s, u"--config"_s, u"/tmp/c.ini"_s});
    EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    EXPECT_EQ(line.workdir, u"/tmp/w"_s);
    EXPECT_EQ(line.configFile, u"/tmp/c.ini"_s);
    EXPECT_TRUE(line.screenshotDir.isEmpty());

    const WorkingFolder folder = ResolveWorkingFolder(line);
    EXPECT_EQ(folder.root, QDir::toNativeSeparators(u"/tmp/w"_s));
    EXPECT_EQ(folder.settings, QDir::toNativeSeparators(u"/tmp/w/ckwz"_s));
    EXPECT_EQ(folder.configFile, u"/tmp/c.ini"_s);
}

TEST(CommandLine, AcceptsTheEqualsFormAndScreenshots) {
    const CommandLine line =
        ParseCommandLine({u"xingye"_s, u"--workdir=/tmp/w"_s, u"--screenshots"_s, u"shots"_s});
    EXPECT_TRUE(line.error.isEmpty());
    EXPECT_EQ(line.workdir, u"/tmp/w"_s);
    EXPECT_EQ(line.screenshotDir, u"shots"_s);
    // Without --config the config file follows the folder given by --workdir, not the default
    // folder.
    EXPECT_EQ(ResolveWorkingFolder(line).configFile,
              QDir::toNativeSeparators(u"/tmp/w/config.ini"_s));
}

TEST(CommandLine, PacketLogNamesAFile) {
    const CommandLine line = ParseCommandLine({u"xingye"_s, u"--packet-log"_s, u"p.txt"_s});
    EXPECT_TRUE(line.error.isEmpty());
    EXPECT_EQ(line.packetLogFile, u"p.txt"_s);
    EXPECT_TRUE(ParseCommandLine({u"xingye"_s}).packetLogFile.isEmpty());
    // An option that ends the list without its value is an error, not an empty file name.
    EXPECT_FALSE(ParseCommandLine({u"xingye"_s, u"--packet-log"_s}).error.isEmpty());
    EXPECT_TRUE(CommandLineHelp().contains(u"--packet-log FILE"_s));
}

TEST(CommandLine, CascadeIsASmallNumber) {
    EXPECT_EQ(ParseCommandLine({u"xingye"_s}).cascade, 0);
    EXPECT_EQ(ParseCommandLine({u"xingye"_s, u"--cascade"_s, u"3"_s}).cascade, 3);
    // Both -1 and 100 lie just outside or beyond the accepted range, and text that is not a
    // number, the empty one included, must give an error and not a silent 0.
    for (const QString& wrong : {u"-1"_s, u"100"_s, u"x"_s, u""_s})
        EXPECT_FALSE(ParseCommandLine({u"xingye"_s, u"--cascade"_s, wrong}).error.isEmpty())
            << wrong.toStdString();
    EXPECT_TRUE(CommandLineHelp().contains(u"--cascade N"_s));
}

TEST(CommandLine, WithoutOptionsUsesTheDefaultFolder) {
    const CommandLine line = ParseCommandLine({u"xingye"_s});
    EXPECT_TRUE(line.error.isEmpty());
    const WorkingFolder folder = ResolveWorkingFolder(line);
    // Compared with the function's own answer and not with a fixed path, so the test holds
    // whatever home and data folders the machine has.
    EXPECT_EQ(folder.root, QDir::toNativeSeparators(DefaultWorkingFolder()));
}

TEST(CommandLine, RefusesANameThatWasNotUtf8) {
    // What the bytes ff fe of a name become on their way into the program.
    const QString bad =
        u"/tmp/bad"_s + QChar(QChar::ReplacementCharacter) + QChar(QChar::ReplacementCharacter);
    // Looks for the reason in the message, so that a refusal for some other cause does not pass.
    EXPECT_TRUE(ParseCommandLine({u"xingye"_s, u"--workdir"_s, bad}).error.contains(u"UTF-8"_s));
    EXPECT_TRUE(ParseCommandLine({u"xingye"_s, u"--config"_s, bad}).error.contains(u"UTF-8"_s));
    // Valid text outside ASCII is accepted; it is the replacement character that gets a name
    // refused.
    EXPECT_TRUE(ParseCommandLine({u"xingye"_s, u"--workdir"_s, u"/tmp/账号一"_s}).error.isEmpty());
}

TEST(CommandLine, ReportsWhatItDoesNotUnderstand) {
    EXPECT_FALSE(ParseCommandLine({u"xingye"_s, u"--bogus"_s}).error.isEmpty());
    EXPECT_FALSE(ParseCommandLine({u"xingye"_s, u"--workdir"_s}).error.isEmpty());
    EXPECT_FALSE(ParseCommandLine({u"xingye"_s, u"stray"_s}).error.isEmpty());
    EXPECT_TRUE(ParseCommandLine({u"xingye"_s, u"--help"_s}).help);
    EXPECT_TRUE(CommandLineHelp().contains(u"--workdir DIR"_s));
}

// Exit code 1 is an error of the command-line tasks; the game's over-use notice ends nothing.
TEST(CommandLine, TheExitCodeTableSaysWhatEndsWithOne) {
    const QStringList lines = CommandLineHelp().split(u'\n');
    // Finds the table row by its indented number. The list is kept in a named variable because the
    // iterator points into it.
    const auto one = std::find_if(lines.begin(), lines.end(),
                                  [](const QString& line) { return line.startsWith(u"  1  "_s); });
    // Has to be fatal: the next lines dereference the iterator, which is undefined at the end of
    // the list.
    ASSERT_NE(one, lines.end());
    EXPECT_TRUE(one->contains(u"出了错"_s)) << one->toStdString();
    EXPECT_TRUE(one->contains(u"防沉迷提示不结束程序"_s)) << one->toStdString();
    EXPECT_FALSE(one->contains(u"通知结束了程序"_s)) << one->toStdString();
}

TEST(CommandLine, LeavesTheToolkitsOwnOptionsToIt) {
    // Covers three shapes of toolkit option: value in the next argument, value after an equals
    // sign, and no value. The parser must skip "offscreen" together with -platform, or it would be
    // reported as a stray word, and must still find --workdir among them.
    const CommandLine line =
        ParseCommandLine({u"xingye"_s, u"-platform"_s, u"offscreen"_s, u"--workdir"_s, u"w"_s,
                          u"-style=fusion"_s, u"-reverse"_s});
    EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    EXPECT_EQ(line.workdir, u"w"_s);
    // Toolkit options are matched by their full name, so a longer word that merely begins like one
    // is still an error.
    EXPECT_FALSE(ParseCommandLine({u"xingye"_s, u"-platformx"_s}).error.isEmpty());
}

TEST(CommandLine, MakesARelativeWorkdirAbsolute) {
    const WorkingFolder folder =
        ResolveWorkingFolder(ParseCommandLine({u"xingye"_s, u"--workdir"_s, u"rel"_s}));
    EXPECT_TRUE(QDir::isAbsolutePath(folder.root));
    // Only the end is compared, since the part before it depends on the directory the test runs
    // in.
    EXPECT_TRUE(folder.root.endsWith(u"rel"_s));
}

} // namespace

namespace {

TEST(WorkingFolderLock, ASecondClientOnTheSameFolderIsRefusedUntilTheFirstEnds) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    {
        const xy::app::WorkingFolderLock first(root.path());
        EXPECT_TRUE(first.Locked());
        // Both locks belong to this one process, so the refusal must not depend on the holder
        // being a different process.
        const xy::app::WorkingFolderLock second(root.path());
        EXPECT_FALSE(second.Locked());
        EXPECT_EQ(second.GetState(), xy::app::WorkingFolderLock::State::InUse);
        QTemporaryDir other;
        // This lock is a temporary and is given up at the end of the statement.
        EXPECT_TRUE(xy::app::WorkingFolderLock(other.path()).Locked())
            << "another account's folder is free";
    }
    // The first lock went with the scope above, so the folder can be taken again.
    EXPECT_TRUE(xy::app::WorkingFolderLock(root.path()).Locked());
}

struct LockCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; all they need comes in
    // as the root path.
    void (*prepare)(const QString& root);
    bool readOnly; // the folder on a read-only mount
    xy::app::WorkingFolderLock::State state;
    // The exact lines UnlockedFolderLines must return, in order; empty when the lock is held.
    QStringList lines;
};

TEST(WorkingFolderLock, OnlyALivingClientHoldsTheFolderAndOtherwiseTheClientPlaysOnAndSaysSo) {
    using State = xy::app::WorkingFolderLock::State;
    const LockCase cases[] = {
        {"a lock left by a client that died",
         [](const QString& root) {
             QFile left(QDir(root).filePath(u"xingye.lock"_s));
             // A fatal assertion inside the lambda leaves only the lambda, and the test goes on
             // with the case. The host name written below is this machine's own, since a process
             // number can be checked only on the machine that gave it out.
             ASSERT_TRUE(left.open(QIODevice::WriteOnly));
             // No process has this number: the kernel's limit is below it.
             left.write("2147483646\nxingye\n" + QSysInfo::machineHostName().toUtf8() + "\n");
         },
         false,
         State::Held,
         {}},
        {"a folder in the lock file's place",
         [](const QString& root) { QDir(root).mkdir(u"xingye.lock"_s); },
         false,
         State::Unavailable,
         {u"工作文件夹未加锁（xingye.lock 是一个文件夹），继续运行"_s}},
        {"a read-only folder",
         [](const QString&) {},
         true,
         State::Unavailable,
         {u"工作文件夹未加锁（无法创建 xingye.lock），继续运行"_s,
          u"工作文件夹不可写，窗口位置不会保存"_s, u"工作文件夹不可写，选项不会保存"_s}},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        // Runs before the folder becomes read-only, while files can still be put into it.
        c.prepare(root.path());
        std::unique_ptr<xy::test::ReadOnlyMount> readOnly;
        if (c.readOnly) {
            readOnly = std::make_unique<xy::test::ReadOnlyMount>(root.path());
            // Where the mount is not available, an ordinary user gets the same effect by losing
            // the write permission. Root ignores permission bits, so the case is skipped there;
            // the skip leaves the whole test, which costs nothing as this is the last case.
            if (!readOnly->Active() && geteuid() != 0)
                QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::ExeOwner);
            else if (!readOnly->Active())
                GTEST_SKIP() << "no read-only mount here; the other cases cover the state";
        }
        const xy::app::WorkingFolderLock lock(root.path());
        EXPECT_EQ(lock.GetState(), c.state);
        EXPECT_EQ(xy::app::UnlockedFolderLines(lock, root.path()), c.lines);
        // The mount has to go before the permissions are restored, and QTemporaryDir needs a
        // writable folder to remove it at the end of the iteration.
        readOnly.reset();
        QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST(WorkingFolderLock, TheMessageNamesTheFolder) {
    const QString message = xy::app::WorkingFolderInUseMessage(QStringLiteral("/home/a/MoLan"));
    EXPECT_TRUE(message.contains(QStringLiteral("/home/a/MoLan")));
    // The message must also name the option that lets a second client run on another folder.
    EXPECT_TRUE(message.contains(QStringLiteral("--workdir")));
}

} // namespace
