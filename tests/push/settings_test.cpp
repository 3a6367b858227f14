// The push settings in options.ini and the kept secrets beside it.

#include "notify/secret_file.h"
#include "push/push_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/file_mode.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace xy::test {
namespace {

using push::ServiceKind;

TEST(PushSettings, TheSimplestFormIsOneWebhookForEveryEvent) {
    const PlayOptionsFile file =
        PlayOptionsFile::Parse(u"[push]\nwebhook_url = https://example.org/hook\n"_qs);
    const push::PushSettings settings = push::ReadPushSettings(file, {});
    ASSERT_EQ(settings.channels.size(), 1u);
    EXPECT_EQ(settings.channels[0].kind, ServiceKind::Webhook);
    EXPECT_EQ(settings.channels[0].address, u"https://example.org/hook");
    EXPECT_EQ(settings.channels[0].events, push::EventChoice::All);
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
    mail.key = u"p@ss word;#"_qs;
    mail.events = push::EventChoice::DigestOnly;
    settings.channels = {ding, mail};
    settings.quiet = {QTime(23, 30), QTime(7, 0)};
    settings.levelUp = true;
    settings.proxy = u"http://127.0.0.1:7890"_qs;

    PlayOptionsFile file = PlayOptionsFile::Parse(u"; mine\n[stop]\nlevel = 40\n"_qs);
    push::WritePushSettings(file, settings);
    const QString text = file.Text();
    EXPECT_TRUE(text.startsWith(u"; mine\n[stop]\nlevel = 40\n"));
    EXPECT_FALSE(text.contains(u"dt-token"));
    EXPECT_FALSE(text.contains(u"SECabc"));
    EXPECT_FALSE(text.contains(u"p@ss"));
    EXPECT_TRUE(text.contains(u"quiet = 23:30-07:00"));

    QStringList problems;
    const push::PushSettings read =
        push::ReadPushSettings(PlayOptionsFile::Parse(text), push::SecretsOf(settings), &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(read, settings);
}

TEST(PushSettings, BadValuesAreNamedAndIgnored) {
    QStringList problems;
    const push::PushSettings settings = push::ReadPushSettings(
        PlayOptionsFile::Parse(u"[push]\nquiet = soon\n[push.x]\nservice = pigeon\n"_qs), {},
        &problems);
    EXPECT_TRUE(settings.channels.empty());
    EXPECT_FALSE(settings.quiet.Active());
    EXPECT_EQ(problems.size(), 2);
}

TEST(SecretFile, IsTheUsersAloneFromItsFirstByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath(push::SecretFileName());
    const mode_t old = ::umask(0);
    const bool written = notify::WriteSecretFile(path, {{u"ding.key"_qs, u"a=b\nc"_qs}});
    ::umask(old);
    ASSERT_TRUE(written);
    EXPECT_EQ(ModeOf(path), 0600u);
    const notify::SecretFileContent read = notify::ReadSecretFile(path);
    EXPECT_TRUE(read.problem.isEmpty());
    EXPECT_EQ(read.values.value(u"ding.key"_qs), u"a=b\nc");
}

TEST(SecretFile, AFileOthersCanReadIsNotUsed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(push::SecretFileName());
    ASSERT_TRUE(notify::WriteSecretFile(path, {{u"ding.key"_qs, u"k"_qs}}));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const notify::SecretFileContent read = notify::ReadSecretFile(path);
    EXPECT_TRUE(read.values.isEmpty());
    EXPECT_FALSE(read.problem.isEmpty());
    EXPECT_FALSE(read.problem.contains(u'k'));
    // Writing again makes it the user's alone.
    ASSERT_TRUE(notify::WriteSecretFile(path, {{u"ding.key"_qs, u"k2"_qs}}));
    EXPECT_EQ(ModeOf(path), 0600u);
}

} // namespace
} // namespace xy::test
