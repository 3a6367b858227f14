#pragma once

// The push settings of a working folder. The channels and their choices live in options.ini,
// which may be copied to another account; their keys, tokens and passwords in push-secrets.ini
// beside it, the user's alone.
//
//   [push]
//   webhook_url = https://example.org/hook   ; the simplest form: one webhook, every event
//   events = all                             ; all / trouble / digest, for webhook_url
//   level_up = false                         ; level-up messages (off by default)
//   quiet = 00:00-07:00                      ; quiet hours (empty: none)
//   digest_at = 22:00                        ; the daily digest (empty: none)
//   proxy =                                  ; e.g. http://127.0.0.1:7890 (empty: none)
//   ca_file =                                ; certificates to trust besides the system's
//   [push.dingtalk]
//   service = dingtalk                       ; webhook serverchan pushplus bark wecom dingtalk
//                                            ; feishu telegram ntfy email
//   address =                                ; empty: the service's public address
//   to =                                     ; chat id, topic or e-mail receiver
//   user =                                   ; e-mail user
//   events = trouble

#include "util/play_options.h"
#include "notify/push_channel.h"
#include "notify/push_outbox.h"

#include <QMap>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

namespace xy::notify {

struct PushSettings {
    std::vector<PushChannel> channels;
    bool levelUp = false;
    QuietHours quiet;
    std::optional<QTime> digestAt = QTime(22, 0);
    QString proxy;
    QString caFile;

    bool operator==(const PushSettings&) const = default;
    OutboxRules Rules() const;
    // A fresh id for another channel of this service.
    QString NewChannelId(ServiceKind kind) const;
};

inline QString SecretFileName() {
    return QStringLiteral("push-secrets.ini");
}

// "00:00-07:00", or empty.
QString QuietHoursText(const QuietHours& quiet);
std::optional<QuietHours> ParseQuietHours(const QString& text);

// The settings in options (its secrets from secrets); every bad value adds a line to problems.
PushSettings ReadPushSettings(const PlayOptionsFile& options, const QMap<QString, QString>& secrets,
                              QStringList* problems = nullptr);
// Writes the [push] sections into options (the secrets stay out).
void WritePushSettings(PlayOptionsFile& options, const PushSettings& settings);
QMap<QString, QString> SecretsOf(const PushSettings& settings);

// Both files of a working folder.
PushSettings LoadPushSettings(const QString& folder, QStringList* problems = nullptr);
// Writes the secrets file; options.ini is the caller's (it holds other options too).
bool SavePushSecrets(const QString& folder, const PushSettings& settings,
                     QString* reason = nullptr);

} // namespace xy::notify
