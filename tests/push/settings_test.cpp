// The push settings in options.ini and the kept secrets beside it.

#include "push/secret_file.h"
#include "push/push_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/file_mode.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace xy::test {
namespace {

using push::ServiceKind;

// Checks the two stores that together make up the push settings. The options text passes through
// ReadPushSettings and WritePushSettings, while keys and signing secrets travel beside it as a map
// that WriteSecretFile and ReadSecretFile keep on disk. The secret file tests work on real files
// in temporary folders, because mode, owner, file type and size decide whether a file is read. A
// refused file yields a problem and no values.
TEST(PushSettings, TheSimplestFormIsOneWebhookForEveryEvent) {
    const PlayOptionsFile file =
        PlayOptionsFile::Parse(u"[push]\nwebhook_url = https://example.org/hook\n"_qs);
    const push::PushSettings settings = push::ReadPushSettings(file, {});
    ASSERT_EQ(settings.channels.size(), 1u);
    EXPECT_EQ(settings.channels[0].kind, ServiceKind::Webhook);
    EXPECT_EQ(settings.channels[0].address, u"https://example.org/hook");
    EXPECT_EQ(settings.channels[0].events, push::EventChoice::All);
    // Neither value is in the text, so these are the defaults: no level-up messages, and the
    // digest at 22:00.
    EXPECT_FALSE(settings.levelUp);
    EXPECT_EQ(settings.digestAt, QTime(22, 0));
}

TEST(PushSettings, ChannelsRoundTripAndKeepTheirSecretsOutOfTheOptions) {
    push::PushSettings settings;
    push::PushChannel ding;
    ding.id = u"dingtalk"_qs;
    ding.kind = ServiceKind::DingTalk;
    ding.key = u"dt-token"_qs;
    ding.sign = u"SECabc"_qs;
    ding.events = push::EventChoice::Trouble;
    push::PushChannel mail;
    mail.id = u"email"_qs;
    mail.kind = ServiceKind::Email;
    mail.address = u"smtps://smtp.example.org:465"_qs;
    mail.user = u"me@example.org"_qs;
    mail.to = u"phone@example.org"_qs;
    // A space, a semicolon and a hash can all carry meaning in an ini file. This value goes
    // through the map of secrets, so it has to come back unchanged.
    mail.key = u"p@ss word;#"_qs;
    mail.events = push::EventChoice::DigestOnly;
    settings.channels = {ding, mail};
    // The start is later than the end, so this range runs over midnight.
    settings.quiet = {QTime(23, 30), QTime(7, 0)};
    settings.levelUp = true;
    settings.proxy = u"http://127.0.0.1:7890"_qs;

    // The player's own comment and an unrelated section must survive, since the writer edits the
    // parsed file instead of building a new one.
    PlayOptionsFile file = PlayOptionsFile::Parse(u"; mine\n[stop]\nlevel = 40\n"_qs);
    push::WritePushSettings(file, settings);
    const QString text = file.Text();
    EXPECT_TRUE(text.startsWith(u"; mine\n[stop]\nlevel = 40\n"));
    EXPECT_FALSE(text.contains(u"dt-token"));
    EXPECT_FALSE(text.contains(u"SECabc"));
    EXPECT_FALSE(text.contains(u"p@ss"));
    EXPECT_TRUE(text.contains(u"quiet = 23:30-07:00"));

    QStringList problems;
    // The text alone lacks the secrets, so the settings are whole again only when SecretsOf
    // supplies them.
    const push::PushSettings read =
        push::ReadPushSettings(PlayOptionsFile::Parse(text), push::SecretsOf(settings), &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // A field left at its default above would match even if it were never written, so give a new
    // field a distinct value there.
    EXPECT_EQ(read, settings);
}

TEST(PushSettings, BadValuesAreNamedAndIgnored) {
    QStringList problems;
    const push::PushSettings settings = push::ReadPushSettings(
        PlayOptionsFile::Parse(u"[push]\nquiet = soon\n[push.x]\nservice = pigeon\n"_qs), {},
        &problems);
    EXPECT_TRUE(settings.channels.empty());
    EXPECT_FALSE(settings.quiet.Active());
    // One problem for the quiet hours that are no time range, one for the unknown service. Here
    // the channel itself is dropped, as there is no kind to give it.
    EXPECT_EQ(problems.size(), 2);
}

TEST(SecretFile, IsTheUsersAloneFromItsFirstByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath(push::SecretFileName());
    // With the mask at 0 the system takes no permission bits away, so 0600 can only come from the
    // writer. The mask belongs to the whole process and is put back before the first assertion can
    // leave the test.
    const mode_t old = ::umask(0);
    const bool written = push::WriteSecretFile(path, {{u"ding.key"_qs, u"a=b\nc"_qs}});
    ::umask(old);
    ASSERT_TRUE(written);
    EXPECT_EQ(ModeOf(path), 0600u);
    const push::SecretFileContent read = push::ReadSecretFile(path);
    EXPECT_TRUE(read.problem.isEmpty());
    // The equals sign and the line break come back as part of the value, so neither may split the
    // entry in the file.
    EXPECT_EQ(read.values.value(u"ding.key"_qs), u"a=b\nc");
}

TEST(SecretFile, ACommentBehindAByteOrderMarkIsNoKey) {
    QTemporaryDir dir;
    const QString path = dir.filePath(push::SecretFileName());
    {
        // The inner scope closes the file, so its bytes are on disk before it is read.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Owner only, or the reader would refuse the file for its mode and never get to the
        // comments.
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The mark stands before a comment on the first line, with a space after it, and again on
        // the second line. Both lines must be skipped, leaving ding.key alone.
        file.write("\xEF\xBB\xBF ####a = x\n\xEF\xBB\xBF; b = y\nding.key = k\n");
    }
    const push::SecretFileContent read = push::ReadSecretFile(path);
    EXPECT_TRUE(read.problem.isEmpty());
    EXPECT_EQ(read.values, (QMap<QString, QString>{{u"ding.key"_qs, u"k"_qs}}));
}

TEST(SecretFile, AFileOthersCanReadIsNotUsed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(push::SecretFileName());
    ASSERT_TRUE(push::WriteSecretFile(path, {{u"ding.key"_qs, u"k"_qs}}));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const push::SecretFileContent read = push::ReadSecretFile(path);
    EXPECT_TRUE(read.values.isEmpty());
    EXPECT_FALSE(read.problem.isEmpty());
    // The secret is the single letter k, so the message may not hold a small k at all.
    EXPECT_FALSE(read.problem.contains(u'k'));
    // Writing again makes it the user's alone.
    ASSERT_TRUE(push::WriteSecretFile(path, {{u"ding.key"_qs, u"k2"_qs}}));
    EXPECT_EQ(ModeOf(path), 0600u);
}

// Whatever is in the way of the secrets is refused with its own reason, never read in part, and
// the same rule holds for the kept sign-in.
TEST(SecretFile, WhatIsNotTheUsersOwnFileIsRefusedWithTheRealReason) {
    struct Case {
        const char* name;
        // Puts the obstacle at path and returns false if it could not be made; folder is for
        // anything needed beside it.
        std::function<bool(const QString& path, const QString& folder)> make;
        const char* said;
    };
    const auto name = [](const QString& path) { return QFile::encodeName(path); };
    const std::vector<Case> cases{
        {"another user's",
         [&](const QString& path, const QString&) {
             // Giving a file to another user takes root, so for other users this returns false and
             // the loop skips the case.
             return push::WriteSecretFile(path, {{u"ding.key"_qs, u"k"_qs}}) &&
                    ::chown(name(path).constData(), ::geteuid() + 1, ::getegid()) == 0;
         },
         "另一个用户"},
        {"a FIFO",
         [&](const QString& path, const QString&) {
             // Opening a FIFO for reading normally blocks until someone writes, so the reader must
             // recognise it without waiting.
             return ::mkfifo(name(path).constData(), 0600) == 0;
         },
         "不是普通文件"},
        {"a folder", [&](const QString& path, const QString&) { return QDir().mkdir(path); },
         "文件夹"},
        {"a link",
         [&](const QString& path, const QString& folder) {
             // The target is a valid secret file of the user's own, so the link is the only reason
             // left to refuse it.
             const QString target = QDir(folder).filePath(u"elsewhere.ini"_qs);
             return push::WriteSecretFile(target, {{u"ding.key"_qs, u"k"_qs}}) &&
                    QFile::link(target, path);
         },
         "链接"},
        {"over 1 MiB",
         [&](const QString& path, const QString&) {
             // 1 << 20 is 1048576 letters, exactly 1 MiB; the key's name in front takes the file
             // over the limit.
             return push::WriteSecretFile(path,
                                            {{u"ding.key"_qs, QString(1 << 20, QLatin1Char('k'))}});
         },
         "1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(push::SecretFileName());
        if (!c.make(path, dir.path())) {
            // Root can make every obstacle, so a failure there is an error and not a skip.
            EXPECT_NE(::geteuid(), 0u) << "only another user's file needs root";
            continue;
        }
        const push::SecretFileContent read = push::ReadSecretFile(path);
        EXPECT_TRUE(read.values.isEmpty());
        EXPECT_TRUE(read.problem.contains(QString::fromUtf8(c.said))) << read.problem.toStdString();
        // This is the wording for a file whose mode is too open. A folder made under a usual umask
        // is open to others too, yet its type must be what is reported.
        EXPECT_FALSE(read.problem.contains(u"别人也能读取")) << read.problem.toStdString();
    }
}

// A write cut by a kill left a copy of the secrets beside the file: the next write takes it away.
TEST(SecretFile, ALeftoverOfACutWriteGoesWithTheNextWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath(push::SecretFileName());
    // Two forms of leftover name: a fixed .new, and .new- followed by a varying suffix.
    for (const QString& leftover : {path + u".new"_qs, path + u".new-Ab12Cd"_qs}) {
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ding.key = old-secret\n");
    }
    ASSERT_TRUE(push::WriteSecretFile(path, {{u"ding.key"_qs, u"k"_qs}}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{push::SecretFileName()});
}

} // namespace
} // namespace xy::test
