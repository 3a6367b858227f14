// A line break or another control character in a value that reaches a header or an SMTP command
// is refused: said when the settings are read and when the channel is tested, and nothing is
// sent.

#include "push/push_delivery.h"
#include "push/push_settings.h"
#include "push_fixture.h"

#include <gtest/gtest.h>

namespace xy::test {
namespace {

using namespace Qt::StringLiterals;

// Feeds settings with a control character in one value through both places that must refuse it.
// Each case supplies options text and a map of secrets; the test parses them, expects one problem
// naming the field, then hands the channel it got to Deliver and expects the same words in the
// summary. That second half works because the reader reports the bad value yet still returns its
// channel.
struct ControlCase {
    // Used as the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    QString options;                // options.ini, %1 the receiver's address
    QMap<QString, QString> secrets; // push-secrets.ini, as read (percent-decoded)
    QString said;                   // what the player reads
};

class ControlCharacterTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlCharacterTest, IsRefusedWhenReadAndWhenTested) {
    const ControlCase& c = GetParam();
    LoopbackHttpServer receiver;
    // The mail cases hold no %1, so arg leaves their text as it is and they point at port 1 of
    // loopback.
    const PlayOptionsFile file = PlayOptionsFile::Parse(c.options.arg(receiver.Base()));
    QStringList problems;
    const push::PushSettings settings = push::ReadPushSettings(file, c.secrets, &problems);
    // These two sizes are asserted, not merely expected, because the lines below index element 0
    // of both lists.
    ASSERT_EQ(settings.channels.size(), 1u);
    ASSERT_EQ(problems.size(), 1) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(problems[0].contains(c.said)) << problems[0].toStdString();

    const std::atomic<bool> never{false};
    const push::DeliveryResult result = push::Deliver(
        settings.channels[0], SampleMessage(), settings.Rules().network, never, 1700000000000);
    EXPECT_FALSE(result.delivered);
    // The same value would be refused again, so another try cannot help.
    EXPECT_FALSE(result.worthRetrying);
    EXPECT_TRUE(result.summary.contains(c.said)) << result.summary.toStdString();
    // Only cases built with %1 name this receiver. For the mail cases it is the field's label in
    // the summary that tells a refusal from a failed connection.
    EXPECT_TRUE(receiver.Requests().isEmpty());
}

const QString kLineBreak = u"“%1”里有换行或其他控制字符"_s;

// A carriage return stands alone in the options cases, since a line feed would end the line there;
// secrets arrive as a map and can hold both. In \x01x the second x is no hex digit, so the escape
// ends at 01.
INSTANTIATE_TEST_SUITE_P(
    Values, ControlCharacterTest,
    ::testing::Values(
        ControlCase{"NtfyKeyWithAHeaderOfItsOwn",
                    u"[push.ntfy]\naddress = %1\nto = topic\n"_s,
                    {{u"ntfy.key"_s, u"tk_abc\r\nX-Injected: 1"_s}},
                    kLineBreak.arg(u"访问令牌"_s)},
        ControlCase{"MailUserWithABareCarriageReturn",
                    u"[push.email]\naddress = smtp://127.0.0.1:1\nuser = me@example.org\rRCPT "
                    u"TO:<other@example.org>\nto = phone@example.org\n"_s,
                    {},
                    kLineBreak.arg(u"用户名"_s)},
        ControlCase{"MailReceiverWithABareCarriageReturn",
                    u"[push.email]\naddress = smtp://127.0.0.1:1\nuser = me@example.org\nto = "
                    u"phone@example.org\rBcc: other@example.org\n"_s,
                    {},
                    kLineBreak.arg(u"收件人"_s)},
        ControlCase{"MailPasswordWithALineBreak",
                    u"[push.email]\naddress = smtp://127.0.0.1:1\nuser = me@example.org\nto = "
                    u"phone@example.org\n"_s,
                    {{u"email.key"_s, u"secret\r\nQUIT"_s}},
                    kLineBreak.arg(u"密码"_s)},
        ControlCase{"AddressWithAControlCharacter",
                    u"[push.hook]\nservice = webhook\naddress = %1/hook\x01x\n"_s,
                    {},
                    kLineBreak.arg(u"地址"_s)},
        ControlCase{"TelegramChatWithALineSeparator",
                    u"[push.telegram]\naddress = %1\nto = 12\u2028"
                    u"34\n"_s,
                    {{u"telegram.key"_s, u"1:A"_s}},
                    kLineBreak.arg(u"聊天编号"_s)},
        ControlCase{"ProxyWithABareCarriageReturn",
                    u"[push]\nwebhook_url = %1/hook\nproxy = http://127.0.0.1:1\rX: y\n"_s,
                    {},
                    kLineBreak.arg(u"代理"_s)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace xy::test
