// The store of files that hold a secret: made 0600 from the first byte whatever the umask,
// replaced whole, read only while it is the user's own regular file within its cap, and what a
// cut write leaves behind is taken away.

#include "util/private_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/file_mode.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace xy {
namespace {

using test::ModeOf;

constexpr qint64 kCap = 1 << 20;

QByteArray Name(const QString& path) {
    return QFile::encodeName(path);
}

bool WriteLoose(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(PrivateFile, IsTheUsersAloneFromItsFirstByteAndReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.ini"));
    const mode_t old = ::umask(0);
    const bool written = WritePrivateFile(path, "key = value\n");
    ::umask(old);
    ASSERT_TRUE(written);
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("secret.ini")});
    const PrivateFileRead read = ReadPrivateFile(path, kCap);
    EXPECT_EQ(read.outcome, PrivateFileRead::Read);
    EXPECT_EQ(read.bytes, "key = value\n");
    EXPECT_EQ(ReadPrivateFile(dir.filePath(QStringLiteral("none")), kCap).outcome,
              PrivateFileRead::Missing);
}

struct Refusal {
    const char* name;
    // False: this machine cannot make the case (another user's file needs root).
    std::function<bool(const QString& path, const QString& folder)> make;
    const char* said;
};

class PrivateFileRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(PrivateFileRefusal, IsRefusedWithTheRealReasonAndNothingRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.ini"));
    if (!GetParam().make(path, dir.path()))
        GTEST_SKIP() << "needs root";
    const PrivateFileRead read = ReadPrivateFile(path, kCap);
    EXPECT_EQ(read.outcome, PrivateFileRead::Refused);
    EXPECT_TRUE(read.bytes.isEmpty());
    EXPECT_TRUE(read.problem.contains(QString::fromUtf8(GetParam().said)))
        << read.problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateFileRefusal,
    testing::Values(Refusal{"OpenToOthers",
                            [](const QString& path, const QString&) {
                                return WritePrivateFile(path, "k = v\n") &&
                                       ::chmod(Name(path).constData(), 0644) == 0;
                            },
                            "0644"},
                    Refusal{"Link",
                            [](const QString& path, const QString& folder) {
                                const QString target =
                                    QDir(folder).filePath(QStringLiteral("target"));
                                return WritePrivateFile(target, "k = v\n") &&
                                       ::symlink(Name(target).constData(),
                                                 Name(path).constData()) == 0;
                            },
                            "链接"},
                    Refusal{"Folder",
                            [](const QString& path, const QString&) {
                                return ::mkdir(Name(path).constData(), 0700) == 0;
                            },
                            "文件夹"},
                    Refusal{"Fifo",
                            [](const QString& path, const QString&) {
                                return ::mkfifo(Name(path).constData(), 0600) == 0;
                            },
                            "不是普通文件"},
                    Refusal{"AnotherUsers",
                            [](const QString& path, const QString&) {
                                return WritePrivateFile(path, "k = v\n") &&
                                       ::chown(Name(path).constData(), ::geteuid() + 1,
                                               ::getegid()) == 0;
                            },
                            "另一个用户"},
                    Refusal{"OverTheCap",
                            [](const QString& path, const QString&) {
                                return WritePrivateFile(path, QByteArray(kCap + 1, 'k'));
                            },
                            "1 MiB"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(PrivateFile, AWriteReplacesTheWholeFileAndLeavesNothingBeside) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.ini"));
    ASSERT_TRUE(WriteLoose(path, "old and longer content\n"));
    ASSERT_EQ(::chmod(Name(path).constData(), 0644), 0);
    ASSERT_TRUE(WritePrivateFile(path, "new\n"));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ReadPrivateFile(path, kCap).bytes, "new\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("secret.ini")});
}

// A kill during a write leaves the temporary file with the whole secret: the helper and every
// delete take it away, and nothing else of the folder.
TEST(PrivateFile, LeftoversOfCutWritesAreRemoved) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.ini"));
    const QDir folder(dir.path());
    const QStringList leftovers{QStringLiteral("secret.ini.new-a1B2c3"),
                                QStringLiteral("secret.ini.new")};
    const QStringList kept{QStringLiteral("secret.ini.new-toolong"),
                           QStringLiteral("other.ini.new-a1B2c3"), QStringLiteral("notes.txt")};
    for (const QString& name : leftovers + kept)
        ASSERT_TRUE(WriteLoose(folder.filePath(name), "secret-value"));
    EXPECT_TRUE(RemovePrivateFileLeftovers(path));
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(folder.filePath(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(folder.filePath(name))) << name.toStdString();

    ASSERT_TRUE(WritePrivateFile(path, "k = v\n"));
    ASSERT_TRUE(WriteLoose(folder.filePath(leftovers[0]), "secret-value"));
    EXPECT_TRUE(RemovePrivateFile(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(folder.filePath(leftovers[0])));
    EXPECT_TRUE(RemovePrivateFile(path)); // nothing there: no failure
}

TEST(PrivateFile, ADeletedLinkGoesItselfNeverItsTarget) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString path = dir.filePath(QStringLiteral("secret.ini"));
    ASSERT_TRUE(WriteLoose(target, "x"));
    ASSERT_EQ(::symlink(Name(target).constData(), Name(path).constData()), 0);
    EXPECT_TRUE(RemovePrivateFile(path));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
}

TEST(PrivateFile, SizesAreSaidAsAPlayerReadsThem) {
    EXPECT_EQ(SizeText(1 << 20), QStringLiteral("1 MiB"));
    EXPECT_EQ(SizeText(64 * 1024), QStringLiteral("64 KiB"));
    EXPECT_EQ(SizeText(100), QStringLiteral("100 字节"));
}

} // namespace
} // namespace xy
