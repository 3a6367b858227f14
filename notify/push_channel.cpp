/*
 * Holds one fixed table of push services, with the address, request template, signing and field
 * labels of each, and answers questions about a configured channel from it. A channel stores its
 * kind and the user's own entries; the address and the check for missing entries look up the
 * kind's preset and combine the two. Separately, an event choice is turned into a stored id and
 * back, and decides which events a channel carries.
 */
#include "push_channel.h"

#include <array>

namespace xy::notify {

namespace {

using K = ServiceKind;

// Each service as its own documentation describes its send call.
constexpr std::array kPresets{
    ServicePreset{K::Webhook,
                  "webhook",
                  "Webhook",
                  "",
                  "{address}",
                  BodyForm::Json,
                  "{json}",
                  Signature::None,
                  {},
                  "",
                  ""},
    ServicePreset{K::ServerChan,
                  "serverchan",
                  "Server酱",
                  "https://sctapi.ftqq.com",
                  "{address}/{key}.send",
                  BodyForm::Form,
                  "title={title}&desp={text}",
                  Signature::None,
                  {"code", 0, false, "message"},
                  "SendKey",
                  ""},
    ServicePreset{K::PushPlus,
                  "pushplus",
                  "PushPlus",
                  "https://www.pushplus.plus",
                  "{address}/send",
                  BodyForm::Json,
                  R"({"token":{key},"title":{title},"content":{text},"template":"txt"})",
                  Signature::None,
                  {"code", 200, false, "msg"},
                  "令牌",
                  ""},
    ServicePreset{K::Bark,
                  "bark",
                  "Bark",
                  "https://api.day.app",
                  "{address}/push",
                  BodyForm::Json,
                  R"({"device_key":{key},"title":{title},"body":{text},"group":"星野王国"})",
                  Signature::None,
                  {"code", 200, false, "message"},
                  "设备密钥",
                  ""},
    ServicePreset{K::WeCom,
                  "wecom",
                  "企业微信群机器人",
                  "https://qyapi.weixin.qq.com",
                  "{address}/cgi-bin/webhook/send?key={key}",
                  BodyForm::Json,
                  R"({"msgtype":"text","text":{"content":{message}}})",
                  Signature::None,
                  {"errcode", 0, false, "errmsg"},
                  "密钥",
                  ""},
    ServicePreset{K::DingTalk,
                  "dingtalk",
                  "钉钉群机器人",
                  "https://oapi.dingtalk.com",
                  "{address}/robot/send?access_token={key}",
                  BodyForm::Json,
                  R"({"msgtype":"text","text":{"content":{message}}})",
                  Signature::DingTalk,
                  {"errcode", 0, false, "errmsg"},
                  "访问令牌",
                  "",
                  true},
    ServicePreset{K::Feishu,
                  "feishu",
                  "飞书群机器人",
                  "https://open.feishu.cn",
                  "{address}/open-apis/bot/v2/hook/{key}",
                  BodyForm::Json,
                  R"({"msg_type":"text","content":{"text":{message}}})",
                  Signature::Feishu,
                  {"code", 0, false, "msg"},
                  "机器人令牌",
                  "",
                  true},
    ServicePreset{K::Telegram,
                  "telegram",
                  "Telegram",
                  "https://api.telegram.org",
                  "{address}/bot{key}/sendMessage",
                  BodyForm::Json,
                  R"({"chat_id":{to},"text":{message}})",
                  Signature::None,
                  {"ok", 0, true, "description"},
                  "机器人令牌",
                  "聊天编号"},
    ServicePreset{K::Ntfy,
                  "ntfy",
                  "ntfy",
                  "https://ntfy.sh",
                  "{address}",
                  BodyForm::Json,
                  R"({"topic":{to},"title":{title},"message":{text}})",
                  Signature::None,
                  {nullptr, 0, false, "error"},
                  "访问令牌",
                  "主题",
                  false,
                  false,
                  true},
    ServicePreset{K::Email,
                  "email",
                  "电子邮件",
                  "",
                  "{address}",
                  BodyForm::Json,
                  "",
                  Signature::None,
                  {},
                  "密码",
                  "收件人",
                  false,
                  true},
};

} // namespace

// The span views a constant table with static lifetime, so it and references to its entries stay
// valid for the whole run. Entries come in table order.
std::span<const ServicePreset> ServicePresets() {
    return kPresets;
}

// Gives a usable reference for every kind, so callers need no null test.
const ServicePreset& PresetOf(ServiceKind kind) {
    for (const ServicePreset& preset : kPresets)
        if (preset.kind == kind)
            return preset;
    // A kind without an entry gets the first one, the plain webhook, so that entry must stay at
    // the front of the table.
    return kPresets.front();
}

// The id must match exactly, including case and spaces, unlike the event choice ids below. An
// unknown id gives null, which the caller has to test before use.
const ServicePreset* PresetById(const QString& id) {
    for (const ServicePreset& preset : kPresets)
        if (id == QLatin1StringView(preset.id))
            return &preset;
    return nullptr;
}

// The ids are read back by EventChoiceFromId, so the two functions must change together.
QString EventChoiceId(EventChoice choice) {
    switch (choice) {
    case EventChoice::Trouble:
        return QStringLiteral("trouble");
    case EventChoice::DigestOnly:
        return QStringLiteral("digest");
    case EventChoice::All:
        break;
    }
    // All leaves the switch to arrive here, and so does a value outside the enumeration.
    return QStringLiteral("all");
}

// Surrounding spaces and case are ignored: " Digest " gives DigestOnly with ok true. Unknown text,
// the empty string included, gives All, and only ok tells it from a real "all". A caller that
// passes null for ok accepts that fallback silently.
EventChoice EventChoiceFromId(const QString& id, bool* ok) {
    const QString value = id.trimmed().toLower();
    if (ok != nullptr)
        *ok = true;
    if (value == u"trouble")
        return EventChoice::Trouble;
    if (value == u"digest")
        return EventChoice::DigestOnly;
    if (value != u"all" && ok != nullptr)
        *ok = false;
    return EventChoice::All;
}

// Two rules come before the choice: a test event always passes, and a level-up passes only if
// levelUp is set, even under All. With levelUp true, a level-up is carried under All but not under
// Trouble or DigestOnly.
bool Carries(EventChoice choice, const QString& event, bool levelUp) {
    if (event == u"test")
        return true;
    if (event == u"level-up" && !levelUp)
        return false;
    switch (choice) {
    case EventChoice::All:
        return true;
    case EventChoice::Trouble:
        // Trouble is defined by exclusion, so an event name added later is carried here unless it
        // is listed, while DigestOnly leaves it out.
        return event != u"level-up" && event != u"digest";
    case EventChoice::DigestOnly:
        return event == u"digest";
    }
    return true;
}

// The user's own address wins once trimmed; one of only spaces counts as not filled in and gives
// the preset's default. Webhook and Email have no default, so for them the result can be empty.
QString PushChannel::Address() const {
    const QString own = address.trimmed();
    if (!own.isEmpty())
        return own;
    return QString::fromUtf8(PresetOf(kind).defaultAddress);
}

// Reports only the first gap, in the order address, key, recipient; an empty result means nothing
// required is missing. The text is shown in the service's own terms: a Telegram channel with its
// key filled in but a blank recipient gives "没有填写 聊天编号".
QString PushChannel::Missing() const {
    const ServicePreset& preset = PresetOf(kind);
    if (Address().isEmpty())
        return kind == ServiceKind::Email ? QStringLiteral("没有填写邮件服务器")
                                          : QStringLiteral("没有填写地址");
    // An empty label means the service has no such field, so a webhook is never asked for a key.
    // Email has a label for its password but is exempt, so it may be left empty.
    if (*preset.keyLabel != '\0' && !preset.keyOptional && key.isEmpty() &&
        kind != ServiceKind::Email)
        return QStringLiteral("没有填写 %1").arg(QString::fromUtf8(preset.keyLabel));
    if (*preset.toLabel != '\0' && to.trimmed().isEmpty())
        return QStringLiteral("没有填写 %1").arg(QString::fromUtf8(preset.toLabel));
    return {};
}

QStringList PushChannel::Secrets() const {
    QStringList secrets;
    // Empty entries are left out because an empty string is found in every text, which would upset
    // a search for these values. The key comes before the signing secret.
    for (const QString& secret : {key, sign})
        if (!secret.isEmpty())
            secrets.append(secret);
    return secrets;
}

} // namespace xy::notify
