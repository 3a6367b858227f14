// The options file as a Windows editor or a careless hand leaves it: a comment in GBK, a file over
// 1 MiB, a read-only file, a folder in its place. Saving keeps what it does not change byte for
// byte and never cuts, replaces or loosens what it cannot save whole.

#include "util/gbk.h"
#include "util/play_options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

using namespace xy;

namespace {

class OptionsFile : public testing::Test {
protected:
    QString Path() const { return dir.filePath(PlayOptionsFile::FileName()); }
    void Write(const QByteArray& bytes) const {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Read() const {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Loads the file, turns reconnection on and saves it.
    bool TurnReconnectionOn(QString* reason = nullptr, QStringList* problems = nullptr) const {
        PlayOptionsFile file = PlayOptionsFile::Load(Path(), problems);
        PlayOptions options = file.Options();
        options.reconnect.enabled = true;
        file.SetOptions(options);
        return file.Save(Path(), reason);
    }

    QTemporaryDir dir;
};

QByteArray Gbk(const char* utf8) {
    return QByteArray::fromStdString(GbkFromUtf8(utf8));
}

TEST_F(OptionsFile, LinesInGbkAndTheFilesLineEndsAreKeptByteForByte) {
    const QByteArray head = "; " + Gbk("挂机选项，记事本保存") + "\r\n[reconnect]\r\n";
    const QByteArray tail = "\r\nproxy = " + Gbk("无") + "\r\n";
    Write(head + "enabled = false   ; " + Gbk("断线重连") + tail);
    ASSERT_TRUE(TurnReconnectionOn());
    const QByteArray saved = Read();
    EXPECT_TRUE(saved.startsWith(head + "enabled = true   ; " + Gbk("断线重连") + tail))
        << saved.toStdString();
    EXPECT_TRUE(saved.endsWith("[notify]\r\nenabled = true\r\n[sign_in]\r\nremember = true\r\n"));
    EXPECT_FALSE(saved.contains("\xEF\xBF\xBD")); // no U+FFFD anywhere

    // Saved again unchanged, it stays the same bytes.
    const QByteArray before = Read();
    ASSERT_TRUE(TurnReconnectionOn());
    EXPECT_EQ(Read(), before);
}

// An empty value on a line that ends in "\r\n" is written before the "\r", so the line stays one
// line for the editor that wrote it.
TEST_F(OptionsFile, AValueWrittenWhereNoneWasKeepsTheLineEnd) {
    Write("[stop]\r\nat =\r\nlevel =   \r\n");
    PlayOptionsFile file = PlayOptionsFile::Load(Path());
    PlayOptions options = file.Options();
    options.stop.at = QTime(8, 0);
    options.stop.level = 30;
    file.SetOptions(options);
    EXPECT_TRUE(file.Bytes().startsWith("[stop]\r\nat =08:00\r\nlevel =   30\r\n"))
        << file.Bytes().toStdString();
}

TEST_F(OptionsFile, AFileOverOneMebibyteIsReadInPartAndNeverSavedOver) {
    QByteArray bytes = "[reconnect]\nenabled = false\n";
    bytes += QByteArray(PlayOptionsFile::kReadLimit, ';') + "\n[stop]\nlevel = 40\n";
    Write(bytes);
    QStringList problems;
    QString reason;
    EXPECT_FALSE(TurnReconnectionOn(&reason, &problems));
    EXPECT_EQ(problems, QStringList{QStringLiteral(
                            "选项文件 options.ini 超过 1 MiB，只读取了开头，不会保存")});
    EXPECT_EQ(reason, QStringLiteral("文件超过 1 MiB，没有完整读取，保存会丢掉其余内容"));
    EXPECT_EQ(Read(), bytes);
}

TEST_F(OptionsFile, ASavedFileKeepsItsPermissionsAndAReadOnlyOneIsNotReplaced) {
    using P = QFileDevice::Permission;
    struct Case {
        const char* name;
        QFileDevice::Permissions permissions;
        bool saved;
    };
    const Case cases[] = {
        {"the owner's alone", P::ReadOwner | P::WriteOwner, true},
        {"readable by the group", P::ReadOwner | P::WriteOwner | P::ReadGroup, true},
        {"read-only", P::ReadOwner | P::ReadGroup | P::ReadOther, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Path());
        Write("[reconnect]\nenabled = false\n");
        ASSERT_TRUE(QFile::setPermissions(Path(), c.permissions));
        QString reason;
        EXPECT_EQ(TurnReconnectionOn(&reason), c.saved);
        // The owner's, group's and others' bits; the "user" ones tell what this process may do.
        const QFileDevice::Permissions user = P::ReadUser | P::WriteUser | P::ExeUser;
        EXPECT_EQ(QFile::permissions(Path()) & ~user, c.permissions);
        EXPECT_EQ(Read().startsWith("[reconnect]\nenabled = true\n"), c.saved);
        EXPECT_EQ(reason, c.saved ? QString() : QStringLiteral("文件是只读的"));
        QFile::setPermissions(Path(), P::ReadOwner | P::WriteOwner);
    }
}

TEST_F(OptionsFile, AFolderNamedLikeTheFileIsSaidAtTheStartAndGivesTheDefaults) {
    ASSERT_TRUE(QDir().mkpath(Path()));
    QStringList problems;
    const PlayOptionsFile file = PlayOptionsFile::Load(Path(), &problems);
    EXPECT_EQ(problems,
              QStringList{QStringLiteral("选项文件 options.ini 是一个文件夹，使用默认选项")});
    EXPECT_FALSE(file.Options().reconnect.enabled);
    QString reason;
    EXPECT_FALSE(file.Save(Path(), &reason));
    EXPECT_TRUE(QFileInfo(Path()).isDir());
}

} // namespace
