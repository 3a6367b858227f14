// Replacing a file: the new content or the old one, never an empty file after a failed write.

#include "tests/support/full_disk.h"
#include "util/file_replace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray ReadAll(const QString& path) {
    // The marker keeps a lost file apart from an emptied one when a check fails.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class FileReplace : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The file closes when this local object goes, so the old content is on disk before a test
        // replaces it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("300");
    }

    // Must stay declared before path, whose initialiser calls it.
    QTemporaryDir folder;
    QString path = folder.filePath(u"3.ini"_s);
};

TEST_F(FileReplace, ReplacesTheWholeContent) {
    EXPECT_TRUE(xy::ReplaceFileContent(path, "12"));
    EXPECT_EQ(ReadAll(path), "12");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{u"3.ini"_s});
}

TEST_F(FileReplace, AFullDiskLeavesTheOldContentAndNoTemporaryFile) {
    {
        // Lives only for the write, so the checks below run after it is gone.
        xy::test::FullDisk full;
        ASSERT_TRUE(full.Active());
        EXPECT_FALSE(xy::ReplaceFileContent(path, "12345"));
    }
    EXPECT_EQ(ReadAll(path), "300");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{u"3.ini"_s});
}

TEST_F(FileReplace, AMissingFolderFailsAndWritesNothing) {
    EXPECT_FALSE(xy::ReplaceFileContent(folder.filePath(u"gone/3.ini"_s), "12"));
    // The failed call must not create the folder on its way.
    EXPECT_FALSE(QDir(folder.filePath(u"gone"_s)).exists());
}

} // namespace
