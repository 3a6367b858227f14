#pragma once

// The channels a message can leave by. A service is a row of one table (its address, method,
// body template and signature), not a class of its own: a new service is a few lines here.

#include <QString>
#include <QStringList>

#include <span>

namespace xy::push {

enum class ServiceKind {
    Webhook,
    ServerChan,
    PushPlus,
    Bark,
    WeCom,
    DingTalk,
    Feishu,
    Telegram,
    Ntfy,
    Email
};

enum class BodyForm { Json, Form };
enum class Signature { None, DingTalk, Feishu };

// How a service says that it took the message: HTTP 2xx and, when field is set, that field of
// the JSON answer equal to the value (a number, or true). messageField names its own error text.
struct AnswerRule {
    const char* field = nullptr;
    int number = 0;
    bool boolean = false; // compare with true instead of number
    const char* messageField = nullptr;
};

struct ServicePreset {
    ServiceKind kind;
    const char* id;    // in options.ini
    const char* label; // in the window
    const char* defaultAddress;
    // The address of a send: {address}, {key}, {to} are replaced (percent-encoded but {address}).
    const char* urlTemplate;
    BodyForm form;
    // The body: {title}, {text}, {message} (title and text), {key}, {to} are replaced by a JSON
    // string (Json) or a percent-encoded value (Form).
    const char* bodyTemplate;
    Signature signature;
    AnswerRule answer;
    // What the player fills in: the label of the key (empty: none), of the receiver (empty:
    // none), whether a signing secret and a user name belong to it, whether the key is optional.
    const char* keyLabel;
    const char* toLabel;
    bool hasSign = false;
    bool hasUser = false;
    bool keyOptional = false;
};

// Whether text holds a line break or another control character.
bool HasControlCharacter(const QString& text);
// The sentence for the player about the field called label.
QString ControlCharacterProblem(const QString& label);

std::span<const ServicePreset> ServicePresets();
const ServicePreset& PresetOf(ServiceKind kind);
// Null for an unknown id.
const ServicePreset* PresetById(const QString& id);

// Which events a channel carries.
enum class EventChoice { All, Trouble, DigestOnly };
QString EventChoiceId(EventChoice choice); // all / trouble / digest
EventChoice EventChoiceFromId(const QString& id, bool* ok = nullptr);
// Whether a channel with this choice carries the event (level-up only when levelUp is on).
bool Carries(EventChoice choice, const QString& event, bool levelUp);

struct PushChannel {
    QString id; // unique among the channels: the section name after "push."
    ServiceKind kind = ServiceKind::Webhook;
    QString address; // the service's address (webhook: the URL; e-mail: smtp(s)://host:port)
    QString to;      // Telegram chat id, ntfy topic, e-mail receiver
    QString user;    // e-mail user (and sender)
    EventChoice events = EventChoice::All;
    // Kept in the secrets file, never in options.ini.
    QString key;  // key, token, SendKey, device key, access token, e-mail password
    QString sign; // DingTalk's and Feishu's signing secret

    bool operator==(const PushChannel&) const = default;
    // The address in use: the player's, or the service's public one.
    QString Address() const;
    // What is missing to send, for the player; empty when it can send.
    QString Missing() const;
    // What cannot be sent safely, for the player; empty when nothing. A value with a line break
    // or another control character would end a header or an SMTP command early and start one
    // of its own, so none of the fields may hold one.
    QString Unsafe() const;
    // The secrets this channel holds, for masking them wherever an answer is shown.
    QStringList Secrets() const;
};

} // namespace xy::push
