// The twelve settings files, one signed decimal integer each.

#include "app/settings_files.h"

#include "tests/support/full_disk.h"
#include "util/gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;
using xy::app::ParseSettingValue;
using xy::app::SettingsFiles;

namespace {

// One row of the table: the text of a settings file and the integer that parsing it must give. Bad
// text has an expected value too, 0, so no row stands for an error.
struct ValueCase {
    const char* utf8; // converted to GBK, as the file would hold it
    int expected;
};

// GoogleTest finds this overload by argument-dependent lookup and names a failing row by its text;
// without it the struct would be printed as raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << '"' << c.utf8 << '"';
}

class SettingValue : public testing::TestWithParam<ValueCase> {};

TEST_P(SettingValue, ReadsALeadingInteger) {
    // The source literals are UTF-8, while the parser takes GBK bytes, so the full-width rows test
    // nothing useful unless they are converted first.
    const xy::Text gbk = xy::GbkFromUtf8(GetParam().utf8);
    EXPECT_EQ(ParseSettingValue(QByteArray(gbk.data(), static_cast<qsizetype>(gbk.size()))),
              GetParam().expected);
}

// Parsing skips leading blanks, takes one optional sign and stops at the first byte that is no
// digit: "12abc" gives 12, but "- 8" gives 0 because the blank after the sign ends the number
// before any digit. The lower limit is written as -2147483647 - 1 because 2147483648 does not fit
// an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingValue,
    testing::Values(ValueCase{"312", 312}, ValueCase{"-8", -8}, ValueCase{"+15", 15},
                    ValueCase{"0", 0}, ValueCase{"", 0}, ValueCase{"abc", 0},
                    ValueCase{"12abc", 12}, ValueCase{"  -8", -8}, ValueCase{"\t\r\n 7", 7},
                    ValueCase{"40\r\n", 40}, ValueCase{"- 8", 0}, ValueCase{"--8", 0},
                    ValueCase{"1 2", 1}, ValueCase{"x12", 0},
                    // full-width digits, sign and blank are read as half-width
                    ValueCase{"３１２", 312}, ValueCase{"－８", -8}, ValueCase{"　－８", -8},
                    ValueCase{"１2３", 123},
                    // beyond the int range: clamped
                    ValueCase{"99999999999", 2147483647},
                    ValueCase{"-99999999999", -2147483647 - 1}, ValueCase{"00042", 42}));

TEST(SettingValue, StopsAtAZeroByte) {
    // The literal is split because "\07" would be read as a single octal escape. The explicit
    // length 3 keeps the bytes after the zero; without it QByteArray would stop there itself and
    // the parser would never meet the 7.
    EXPECT_EQ(ParseSettingValue(QByteArray("5\0"
                                           "7",
                                           3)),
              5);
}

class SettingsFilesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(u"ckwz"_s);
        // Writing a setting does not create its folder, so the fixture has to.
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    // Reads the raw bytes without going through SettingsFiles. The marker keeps a missing file
    // apart from an empty one, which would both read as 0.
    QByteArray Contents(int n) const {
        QFile file(QDir(folder).filePath(QString::number(n) + u".ini"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // A failed assertion here only leaves this helper, not the calling test. The bytes are on disk
    // on return, since the local QFile closes as it goes out of scope.
    void Put(int n, const QByteArray& bytes) const {
        QFile file(QDir(folder).filePath(QString::number(n) + u".ini"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    QString folder;
};

TEST_F(SettingsFilesTest, FirstRunReadsZeroForEveryFile) {
    SettingsFiles files(folder);
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(files.Read(n), 0) << n << ".ini";
}

// A client of the accounts window opens its main window a few steps down and right while it has
// no place of its own; a place once kept is its own, and the other windows keep theirs.
TEST_F(SettingsFilesTest, ACascadeMovesOnlyAMainWindowWithoutAPlace) {
    SettingsFiles files(folder);
    const xy::app::CascadedPositions third(files, 2);
    // Each step is 32, so place 2 gives 2 * 32 = 64 for files 1 and 2. File 3 gets no offset.
    EXPECT_EQ(third.Read(1), 64);
    EXPECT_EQ(third.Read(2), 64);
    EXPECT_EQ(third.Read(3), 0);
    EXPECT_EQ(xy::app::CascadedPositions(files, 0).Read(1), 0);
    EXPECT_EQ(xy::app::CascadedPositions(files, 13).Read(2), 32) << "wraps, staying on screen";
    // A stored 0 counts as a kept place: the file's presence decides, not its value. The object
    // made before these files existed must notice them, so the check belongs in Read, not in the
    // constructor.
    Put(1, "0");
    Put(2, "200");
    EXPECT_EQ(third.Read(1), 0);
    EXPECT_EQ(third.Read(2), 200);
    xy::app::CascadedPositions(files, 2).Write(11, 5);
    EXPECT_EQ(Contents(11), QByteArray("5"));
}

TEST_F(SettingsFilesTest, WritesTheDecimalTextAndNothingElse) {
    SettingsFiles files(folder);
    files.Write(1, -8);
    files.Write(2, 312);
    EXPECT_EQ(Contents(1), QByteArray("-8"));
    EXPECT_EQ(Contents(2), QByteArray("312"));
    EXPECT_EQ(files.Read(1), -8);
    EXPECT_EQ(files.Read(2), 312);
    EXPECT_EQ(files.FilePath(12), QDir(folder).filePath(u"12.ini"_s));
}

TEST_F(SettingsFilesTest, WritingReplacesTheWholeFile) {
    SettingsFiles files(folder);
    // The longer number goes first, so that overwriting without truncating would show up as
    // "723456".
    files.Write(3, 123456);
    files.Write(3, 7);
    EXPECT_EQ(Contents(3), QByteArray("7"));
    // Nothing is left beside the file: written aside, then renamed over it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"3.ini"_s});
}

TEST_F(SettingsFilesTest, AFullDiskKeepsTheSavedPositions) {
    SettingsFiles files(folder);
    files.Write(3, 300);
    files.Write(1, 120);
    {
        xy::test::FullDisk full;
        // Without this check the test would pass for the wrong reason on a disk that still takes
        // writes.
        ASSERT_TRUE(full.Active());
        files.Write(3, 12);
        files.Write(1, 45);
    }
    // Read after the block, once the full disk is gone.
    EXPECT_EQ(Contents(3), QByteArray("300"));
    EXPECT_EQ(Contents(1), QByteArray("120"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{u"1.ini"_s, u"3.ini"_s}));
}

TEST_F(SettingsFilesTest, AHugeFileIsReadByItsFirstBytes) {
    SettingsFiles files(folder);
    // The number is complete after three bytes, so the 10 MiB behind it must not change the
    // result.
    Put(8, "300\r\n" + QByteArray(10 * 1024 * 1024, 'x'));
    EXPECT_EQ(files.Read(8), 300);
}

TEST_F(SettingsFilesTest, ReadsWhatAPersonWrote) {
    SettingsFiles files(folder);
    Put(4, "letters");
    Put(5, "");
    const xy::Text fullWidth = xy::GbkFromUtf8("－１２０");
    Put(6, QByteArray(fullWidth.data(), static_cast<qsizetype>(fullWidth.size())));
    Put(7, " 99\r\n");
    EXPECT_EQ(files.Read(4), 0);
    EXPECT_EQ(files.Read(5), 0);
    EXPECT_EQ(files.Read(6), -120);
    EXPECT_EQ(files.Read(7), 99);
}

TEST_F(SettingsFilesTest, AMissingFolderFailsSilently) {
    const QString missing = dir.filePath(u"nowhere/ckwz"_s);
    SettingsFiles files(missing);
    files.Write(1, 5);
    EXPECT_FALSE(QFileInfo::exists(missing)) << "the write does not create the folder";
    EXPECT_EQ(files.Read(1), 0);
}

TEST_F(SettingsFilesTest, AReadOnlyFolderFailsSilently) {
    SettingsFiles files(folder);
    files.Write(1, 10);
    // Without write permission the folder takes no new entry, and a replacement written aside
    // needs one, though 1.ini itself stays readable.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    files.Write(1, 20);
    files.Write(2, 30);
    // Restored before the skip and the checks, so that the temporary folder can be removed
    // whichever way the test ends.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; see the /proc case";
    EXPECT_EQ(files.Read(1), 10) << "the old position stays";
    EXPECT_EQ(files.Read(2), 0);
}

TEST(SettingsFilesReadOnly, AFolderNoOneMayWriteFailsSilently) {
    // procfs refuses new files even to root.
    SettingsFiles files(u"/proc"_s);
    files.Write(1, 5);
    EXPECT_FALSE(QFileInfo::exists(u"/proc/1.ini"_s));
    EXPECT_EQ(files.Read(1), 0);
}

TEST_F(SettingsFilesTest, AFileInPlaceOfTheFolderFailsSilently) {
    // With a plain file as the parent, no path below it can be opened, so the write is dropped and
    // the read falls back to 0.
    const QString notAFolder = dir.filePath(u"file"_s);
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    SettingsFiles files(notAFolder);
    files.Write(1, 5);
    EXPECT_EQ(files.Read(1), 0);
}

} // namespace
