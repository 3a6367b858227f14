// Each service's request as the service receives it, on a local receiver; and what the player
// reads when the service refuses.

#include "notify/push_delivery.h"
#include "notify/push_request.h"
#include "push_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace xy::test {
namespace {

using notify::ServiceKind;
using namespace std::chrono_literals;

// A body that is not a JSON object parses to an empty object, so a later look-up gives an empty
// string and the comparison fails instead of crashing.
QJsonObject JsonOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

// Delivers with everything but the channel and message fixed: default network settings, a flag
// that stays false, and a clock of 1700000000000 ms. The DingTalk signing test relies on that
// clock, so changing it breaks the expected address there.
notify::DeliveryResult Send(const notify::PushChannel& channel,
                            const notify::PushMessage& message = SampleMessage()) {
    const std::atomic<bool> never{false};
    return notify::Deliver(channel, message, {}, never, 1700000000000);
}

// One service's row. `answer` has to be a reply that the service uses for success, because the
// test expects every row to be delivered; `key` and `to` stay empty where the row needs none.
struct PresetCase {
    const char* name;
    ServiceKind kind;
    QString key;
    QString to;
    QByteArray expectedTarget;
    ReceiverAnswer answer;
    // Runs after the test has asserted that exactly one request came, so it may read the request
    // without checking for its presence.
    std::function<void(const ReceivedRequest&)> check;
};

class PresetTest : public ::testing::TestWithParam<PresetCase> {};

// These constants are initialised from top to bottom, and `kBoth` reads the two before it, so
// their order matters.
const QString kTitle = SampleMessage().title;
const QString kText = SampleMessage().text;
// What the services with a single text field receive: the title, a line break, then the text.
// WeCom, DingTalk, Feishu and Telegram are compared with this, the others with the two parts
// separately.
const QString kBoth = kTitle + u'\n' + kText;

// The replies differ in what success looks like: `code` 0 for ServerChan and Feishu, `code` 200
// for PushPlus and Bark, `errcode` 0 for WeCom and DingTalk, `ok` true for Telegram. A 200 in
// PushPlus's body is therefore success, while any such number from ServerChan would not match its
// row.
std::vector<PresetCase> Cases() {
    return {
        {"Webhook",
         ServiceKind::Webhook,
         {},
         {},
         "/hook",
         {200, "ok"},
         [](const ReceivedRequest& r) {
             // Only the start is compared, so a charset parameter after the media type would still
             // pass.
             EXPECT_TRUE(r.headers.value("content-type").startsWith("application/json"));
             const QJsonObject body = JsonOf(r.body);
             // The eight fields are the ones checked below. Counting them makes a field added to
             // the webhook body fail here until it gets its own check.
             EXPECT_EQ(body.keys().size(), 8);
             EXPECT_EQ(body["event"].toString(), u"loop-stopped");
             EXPECT_EQ(body["reason"].toString(), u"over-use");
             EXPECT_EQ(body["account"].toString(), u"小星（123456）");
             EXPECT_EQ(body["folder"].toString(), u"/home/player/MoLan");
             EXPECT_EQ(body["time"].toString(), u"2027-01-03T14:02:00+08:00");
             EXPECT_EQ(body["title"].toString(), kTitle);
             EXPECT_EQ(body["text"].toString(), kText);
             // The field must be present with an explicit JSON null: a missing key gives an
             // undefined value, for which `isNull` is false.
             EXPECT_TRUE(body["figures"].isNull());
         }},
        {"ServerChan",
         ServiceKind::ServerChan,
         "SCT123abc",
         {},
         "/SCT123abc.send",
         {200, R"({"code":0,"message":"","data":{}})"},
         [](const ReceivedRequest& r) {
             EXPECT_EQ(r.headers.value("content-type"), "application/x-www-form-urlencoded");
             const QUrlQuery form(QString::fromUtf8(r.body));
             // Full decoding turns the percent escapes back into characters, so the title itself
             // is compared and not its encoding. QUrlQuery leaves a plus sign alone, so a space
             // sent as `+` would not come back as a space.
             EXPECT_EQ(form.queryItemValue("title", QUrl::FullyDecoded), kTitle);
             EXPECT_EQ(form.queryItemValue("desp", QUrl::FullyDecoded), kText);
         }},
        {"PushPlus",
         ServiceKind::PushPlus,
         "pp-token",
         {},
         "/send",
         {200, R"({"code":200,"msg":"请求成功","data":"1"})"},
         [](const ReceivedRequest& r) {
             const QJsonObject body = JsonOf(r.body);
             // The token travels in the body; the expected target is only `/send`.
             EXPECT_EQ(body["token"].toString(), u"pp-token");
             EXPECT_EQ(body["title"].toString(), kTitle);
             EXPECT_EQ(body["content"].toString(), kText);
         }},
        {"Bark",
         ServiceKind::Bark,
         "barkdevice",
         {},
         "/push",
         {200, R"({"code":200,"message":"success"})"},
         [](const ReceivedRequest& r) {
             const QJsonObject body = JsonOf(r.body);
             EXPECT_EQ(body["device_key"].toString(), u"barkdevice");
             EXPECT_EQ(body["title"].toString(), kTitle);
             EXPECT_EQ(body["body"].toString(), kText);
         }},
        {"WeCom",
         ServiceKind::WeCom,
         "wk-1",
         {},
         "/cgi-bin/webhook/send?key=wk-1",
         {200, R"({"errcode":0,"errmsg":"ok"})"},
         [](const ReceivedRequest& r) {
             const QJsonObject body = JsonOf(r.body);
             EXPECT_EQ(body["msgtype"].toString(), u"text");
             // The message sits one level down, in `text.content`. If `text` were a plain string,
             // `toObject` would give an empty object and this would fail.
             EXPECT_EQ(body["text"].toObject()["content"].toString(), kBoth);
         }},
        {"DingTalk",
         ServiceKind::DingTalk,
         "dt-token",
         {},
         "/robot/send?access_token=dt-token",
         {200, R"({"errcode":0,"errmsg":"ok"})"},
         [](const ReceivedRequest& r) {
             const QJsonObject body = JsonOf(r.body);
             EXPECT_EQ(body["msgtype"].toString(), u"text");
             EXPECT_EQ(body["text"].toObject()["content"].toString(), kBoth);
         }},
        {"Feishu",
         ServiceKind::Feishu,
         "fs-hook",
         {},
         "/open-apis/bot/v2/hook/fs-hook",
         {200, R"({"code":0,"msg":"success","data":{}})"},
         [](const ReceivedRequest& r) {
             const QJsonObject body = JsonOf(r.body);
             EXPECT_EQ(body["msg_type"].toString(), u"text");
             EXPECT_EQ(body["content"].toObject()["text"].toString(), kBoth);
             // The channel has no `sign`, so the field must be left out altogether, not sent
             // empty. The signed form is checked in the Feishu signing test.
             EXPECT_FALSE(body.contains("sign"));
         }},
        {"Telegram",
         ServiceKind::Telegram,
         "123:ABC",
         "-100200",
         "/bot123%3AABC/sendMessage",
         {200, R"({"ok":true,"result":{"message_id":1}})"},
         [](const ReceivedRequest& r) {
             // The colon in the key `123:ABC` is expected as `%3A` in the target, with the key
             // directly after `bot`.
             const QJsonObject body = JsonOf(r.body);
             // The chat id must be a JSON string: `toString` on a number gives an empty string,
             // which would fail here.
             EXPECT_EQ(body["chat_id"].toString(), u"-100200");
             EXPECT_EQ(body["text"].toString(), kBoth);
         }},
        {"Ntfy",
         ServiceKind::Ntfy,
         "tk_secret",
         "xingye-alerts",
         "/",
         {200, R"({"id":"x","event":"message"})"},
         [](const ReceivedRequest& r) {
             // The key goes in this header and the topic in the body, which is why the expected
             // target is a bare `/`.
             EXPECT_EQ(r.headers.value("authorization"), "Bearer tk_secret");
             const QJsonObject body = JsonOf(r.body);
             EXPECT_EQ(body["topic"].toString(), u"xingye-alerts");
             EXPECT_EQ(body["title"].toString(), kTitle);
             EXPECT_EQ(body["message"].toString(), kText);
         }},
    };
}

// Sends one message through a real local connection and checks both ends: the result the sender
// gets, and the method, target and body the receiver recorded.
TEST_P(PresetTest, TheServiceReceivesItsOwnRequest) {
    const PresetCase& c = GetParam();
    PushReceiver receiver;
    // Set before sending, since the receiver has to have its reply when the request arrives.
    receiver.SetAnswer(c.answer);
    // Only the webhook row supplies a path of its own; the other rows pass an empty one.
    notify::PushChannel channel = ChannelAt(
        receiver, c.kind, c.kind == ServiceKind::Webhook ? QStringLiteral("/hook") : QString());
    channel.key = c.key;
    channel.to = c.to;
    const notify::DeliveryResult result = Send(channel);
    EXPECT_TRUE(result.delivered) << result.summary.toStdString();
    EXPECT_EQ(result.summary, u"已送达");
    const QList<ReceivedRequest> requests = receiver.Requests();
    // Fatal, because the lines below index the first element. Exactly one also means that a
    // successful delivery is not sent twice.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    // Compared byte for byte, with the query and percent escapes included.
    EXPECT_EQ(requests[0].target, c.expectedTarget);
    c.check(requests[0]);
}

// The row's name becomes the end of the test's name, so names must be unique and made of letters,
// digits or underscores, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Services, PresetTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PresetSigning, DingTalkSignsTheAddressWithTimestampAndSign) {
    PushReceiver receiver;
    receiver.SetAnswer({200, R"({"errcode":0,"errmsg":"ok"})"});
    notify::PushChannel channel = ChannelAt(receiver, ServiceKind::DingTalk);
    channel.key = QStringLiteral("dt-token");
    channel.sign = QStringLiteral("secret");
    ASSERT_TRUE(Send(channel).delivered);
    // `value(0)` gives an empty request if the list is empty, so the comparison fails without
    // reading out of range.
    const QByteArray target = receiver.Requests().value(0).target;
    // The signature is fixed for the secret `secret` and the clock in `Send`; changing either
    // needs a new expected value. The Base64 signs `+`, `/` and `=` must arrive as `%2B`, `%2F`
    // and `%3D`, since a bare plus in a query can be read as a space.
    EXPECT_EQ(target, "/robot/send?access_token=dt-token&timestamp=1700000000000"
                      "&sign=OuzzJR5%2BxZ4%2FEYwqtNt6sMYZQMTa%2FHEGvc9miJe7XzY%3D");
}

TEST(PresetSigning, FeishuSignsTheBodyWithTimestampInSeconds) {
    PushReceiver receiver;
    receiver.SetAnswer({200, R"({"code":0,"msg":"success"})"});
    notify::PushChannel channel = ChannelAt(receiver, ServiceKind::Feishu);
    channel.key = QStringLiteral("fs-hook");
    channel.sign = QStringLiteral("demo");
    const std::atomic<bool> never{false};
    // Calls `Deliver` directly because this signature needs its own clock: 1599360473000 ms must
    // become 1599360473 seconds in the body.
    ASSERT_TRUE(notify::Deliver(channel, SampleMessage(), {}, never, 1599360473000).delivered);
    const QJsonObject body = JsonOf(receiver.Requests().value(0).body);
    EXPECT_EQ(body["timestamp"].toString(), u"1599360473");
    // Plain Base64 without percent escapes, as it stands in a JSON body and not in an address.
    EXPECT_EQ(body["sign"].toString(), u"l1N0gAcBjdwBvGm1xMjOF0XSyaLRpR7tuO5dHfhAYc8=");
    EXPECT_EQ(body["msg_type"].toString(), u"text");
}

// One refusal. `expected` is the whole summary, and `worthRetrying` is whether sending the same
// message again may help.
struct RefusalCase {
    const char* name;
    ServiceKind kind;
    ReceiverAnswer answer;
    QString expected;
    bool worthRetrying;
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, ThePlayerReadsTheStatusAndTheServicesOwnWords) {
    const RefusalCase& c = GetParam();
    PushReceiver receiver;
    receiver.SetAnswer(c.answer);
    notify::PushChannel channel = ChannelAt(receiver, c.kind);
    // The same distinctive key serves every row, so that a summary can be searched for it below.
    channel.key = QStringLiteral("SCTsecretkey");
    // The Telegram row needs this: without a chat id nothing would be sent, and the summary would
    // speak of the missing field instead.
    channel.to = QStringLiteral("42");
    const notify::DeliveryResult result = Send(channel);
    EXPECT_FALSE(result.delivered);
    EXPECT_EQ(result.summary, c.expected);
    EXPECT_EQ(result.worthRetrying, c.worthRetrying);
    // Matters most in the row whose reply repeats the key: `bad key SCTsecretkey` must be shown as
    // `bad key ******`.
    EXPECT_FALSE(result.summary.contains(u"SCTsecretkey"));
}

// The rows cover two kinds of refusal. An HTTP error status is shown as `HTTP 401：` and the
// service's words, or the raw body when it is not JSON, as with `oops`. A status of 200 with a
// failing code in the body is shown with the code's own field name. Of these, only the 500 is
// worth retrying.
INSTANTIATE_TEST_SUITE_P(
    Answers, RefusalTest,
    ::testing::Values(
        RefusalCase{"DingTalkSignature",
                    ServiceKind::DingTalk,
                    {200, R"({"errcode":310000,"errmsg":"sign not match"})"},
                    u"服务拒绝（errcode 310000）：sign not match"_qs,
                    false},
        RefusalCase{"TelegramToken",
                    ServiceKind::Telegram,
                    {401, R"({"ok":false,"error_code":401,"description":"Unauthorized"})"},
                    u"HTTP 401：Unauthorized"_qs,
                    false},
        RefusalCase{"WebhookDown", ServiceKind::Webhook, {500, "oops"}, u"HTTP 500：oops"_qs, true},
        RefusalCase{"KeyEchoedBack",
                    ServiceKind::ServerChan,
                    {200, R"({"code":40001,"message":"bad key SCTsecretkey"})"},
                    u"服务拒绝（code 40001）：bad key ******"_qs,
                    false},
        RefusalCase{"PushPlusToken",
                    ServiceKind::PushPlus,
                    {200, R"({"code":903,"msg":"无效的用户令牌"})"},
                    u"服务拒绝（code 903）：无效的用户令牌"_qs,
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PresetRefusal, NobodyListeningIsAFailureWorthRetrying) {
    quint16 closedPort = 0;
    {
        // The receiver lives only for this block; its port number outlives it, giving an address
        // where no one should be listening.
        PushReceiver receiver;
        closedPort = receiver.Port();
    }
    notify::PushChannel channel;
    channel.kind = ServiceKind::Webhook;
    channel.address = QStringLiteral("http://127.0.0.1:%1/hook").arg(closedPort);
    const notify::DeliveryResult result = Send(channel);
    EXPECT_FALSE(result.delivered);
    EXPECT_TRUE(result.worthRetrying);
    // Only the opening is compared; the reason after it is left open.
    EXPECT_TRUE(result.summary.startsWith(u"发送失败：")) << result.summary.toStdString();
}

TEST(PresetRefusal, AChannelWithoutItsKeyIsNotSent) {
    PushReceiver receiver;
    notify::PushChannel channel = ChannelAt(receiver, ServiceKind::Telegram);
    // The key is set and `to` is left empty; the summary must name that empty field.
    channel.key = QStringLiteral("1:A");
    const notify::DeliveryResult result = Send(channel);
    EXPECT_FALSE(result.delivered);
    EXPECT_EQ(result.summary, u"没有填写 聊天编号");
    // Shows that the channel is turned down before anything goes out, not by an answer from the
    // service.
    EXPECT_TRUE(receiver.Requests().isEmpty());
}

} // namespace
} // namespace xy::test

namespace xy::test {
namespace {

TEST(PresetNetwork, TheProxySettingIsHonoured) {
    PushReceiver proxy;
    proxy.SetAnswer({200, "ok"});
    notify::PushChannel channel;
    channel.kind = notify::ServiceKind::Webhook;
    channel.address = u"http://push.invalid/hook"_qs; // no such host: only the proxy can take it
    notify::NetworkSettings network;
    // The receiver stands in as the HTTP proxy, so it answers for a host that cannot be resolved.
    network.proxy = proxy.Base();
    const std::atomic<bool> never{false};
    // The clock may be 0 because nothing checked below depends on it.
    const notify::DeliveryResult result =
        notify::Deliver(channel, SampleMessage(), network, never, 0);
    EXPECT_TRUE(result.delivered) << result.summary.toStdString();
    ASSERT_EQ(proxy.Requests().size(), 1);
    // A client talking to an HTTP proxy sends the full URL as its target, where a direct request
    // would carry only `/hook`.
    EXPECT_EQ(proxy.Requests()[0].target, "http://push.invalid/hook");
}

} // namespace
} // namespace xy::test
