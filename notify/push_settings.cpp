#include "push_settings.h"

#include "notify/secret_file.h"
#include "util/time_of_day.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace xy::notify {

namespace {

const QString kPush = QStringLiteral("push");
const QString kWebhookId = QStringLiteral("webhook");

void Problem(QStringList* problems, const QString& key, const QString& value) {
    if (problems != nullptr)
        problems->append(QStringLiteral("选项 [push] %1 的值“%2”无效，已忽略").arg(key, value));
}

} // namespace

OutboxRules PushSettings::Rules() const {
    OutboxRules rules;
    rules.levelUp = levelUp;
    rules.quiet = quiet;
    rules.network.proxy = proxy;
    rules.network.caFile = caFile;
    return rules;
}

QString PushSettings::NewChannelId(ServiceKind kind) const {
    const QString base = QString::fromLatin1(PresetOf(kind).id);
    const auto taken = [this](const QString& id) {
        return std::any_of(channels.begin(), channels.end(),
                           [&id](const PushChannel& channel) { return channel.id == id; });
    };
    if (!taken(base))
        return base;
    for (int n = 2;; ++n)
        if (const QString id = QStringLiteral("%1-%2").arg(base).arg(n); !taken(id))
            return id;
}

QString QuietHoursText(const QuietHours& quiet) {
    if (!quiet.from || !quiet.to)
        return {};
    return TimeOfDayText(quiet.from) + u'-' + TimeOfDayText(quiet.to);
}

std::optional<QuietHours> ParseQuietHours(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QuietHours{};
    QString normalised = trimmed;
    normalised.replace(u'–', u'-').replace(u'—', u'-').replace(u'～', u'-').replace(u'~', u'-');
    const QStringList parts = normalised.split(u'-');
    if (parts.size() != 2)
        return std::nullopt;
    const auto from = ParseTimeOfDay(parts[0]);
    const auto to = ParseTimeOfDay(parts[1]);
    if (!from || !to)
        return std::nullopt;
    return QuietHours{from, to};
}

PushSettings ReadPushSettings(const PlayOptionsFile& options, const QMap<QString, QString>& secrets,
                              QStringList* problems) {
    PushSettings settings;
    const auto value = [&options](const QString& section, const QString& key) {
        return options.Value(section, key).value_or(QString()).trimmed();
    };
    const auto secretOf = [&secrets](const QString& id, const QString& field) {
        return secrets.value(id + u'.' + field);
    };
    const auto readEvents = [&](const QString& section, PushChannel& channel) {
        const QString text = value(section, QStringLiteral("events"));
        bool ok = true;
        channel.events = text.isEmpty() ? EventChoice::All : EventChoiceFromId(text, &ok);
        if (!ok)
            Problem(problems,
                    section == kPush ? QStringLiteral("events")
                                     : section.mid(5) + QStringLiteral(".events"),
                    text);
    };

    if (const QString url = value(kPush, QStringLiteral("webhook_url")); !url.isEmpty()) {
        PushChannel webhook;
        webhook.id = kWebhookId;
        webhook.kind = ServiceKind::Webhook;
        webhook.address = url;
        readEvents(kPush, webhook);
        settings.channels.push_back(webhook);
    }
    for (const QString& section : options.Sections()) {
        if (!section.startsWith(QStringLiteral("push.")) || section.size() <= 5)
            continue;
        PushChannel channel;
        channel.id = section.mid(5);
        const QString service = value(section, QStringLiteral("service"));
        const ServicePreset* preset =
            PresetById(service.isEmpty() ? channel.id.section(u'-', 0, 0) : service.toLower());
        if (preset == nullptr || channel.id == kWebhookId) {
            Problem(problems, channel.id + QStringLiteral(".service"), service);
            continue;
        }
        channel.kind = preset->kind;
        channel.address = value(section, QStringLiteral("address"));
        channel.to = value(section, QStringLiteral("to"));
        channel.user = value(section, QStringLiteral("user"));
        readEvents(section, channel);
        channel.key = secretOf(channel.id, QStringLiteral("key"));
        channel.sign = secretOf(channel.id, QStringLiteral("sign"));
        settings.channels.push_back(channel);
    }

    const QString levelUp = value(kPush, QStringLiteral("level_up")).toLower();
    if (const std::optional<bool> on = ParseBool(levelUp))
        settings.levelUp = *on;
    else if (!levelUp.isEmpty())
        Problem(problems, QStringLiteral("level_up"), levelUp);

    const QString quiet = value(kPush, QStringLiteral("quiet"));
    if (const auto parsed = ParseQuietHours(quiet))
        settings.quiet = *parsed;
    else
        Problem(problems, QStringLiteral("quiet"), quiet);

    if (const auto digest = options.Value(kPush, QStringLiteral("digest_at"))) {
        const QString text = digest->trimmed();
        if (text.isEmpty())
            settings.digestAt.reset();
        else if (const auto time = ParseTimeOfDay(text))
            settings.digestAt = time;
        else
            Problem(problems, QStringLiteral("digest_at"), text);
    }
    settings.proxy = value(kPush, QStringLiteral("proxy"));
    settings.caFile = value(kPush, QStringLiteral("ca_file"));
    return settings;
}

void WritePushSettings(PlayOptionsFile& options, const PushSettings& settings) {
    for (const QString& section : options.Sections())
        if (section.startsWith(QStringLiteral("push.")))
            options.RemoveSection(section);
    QString webhookUrl;
    QString webhookEvents = QStringLiteral("all");
    for (const PushChannel& channel : settings.channels) {
        if (channel.id == kWebhookId) {
            webhookUrl = channel.address.trimmed();
            webhookEvents = EventChoiceId(channel.events);
            continue;
        }
        const QString section = QStringLiteral("push.") + channel.id.toLower();
        options.SetValue(section, QStringLiteral("service"),
                         QString::fromLatin1(PresetOf(channel.kind).id));
        options.SetValue(section, QStringLiteral("address"), channel.address.trimmed());
        options.SetValue(section, QStringLiteral("to"), channel.to.trimmed());
        options.SetValue(section, QStringLiteral("user"), channel.user.trimmed());
        options.SetValue(section, QStringLiteral("events"), EventChoiceId(channel.events));
    }
    options.SetValue(kPush, QStringLiteral("webhook_url"), webhookUrl);
    options.SetValue(kPush, QStringLiteral("events"), webhookEvents);
    options.SetValue(kPush, QStringLiteral("level_up"),
                     settings.levelUp ? QStringLiteral("true") : QStringLiteral("false"));
    options.SetValue(kPush, QStringLiteral("quiet"), QuietHoursText(settings.quiet));
    options.SetValue(kPush, QStringLiteral("digest_at"), TimeOfDayText(settings.digestAt));
    options.SetValue(kPush, QStringLiteral("proxy"), settings.proxy.trimmed());
    options.SetValue(kPush, QStringLiteral("ca_file"), settings.caFile.trimmed());
}

QMap<QString, QString> SecretsOf(const PushSettings& settings) {
    QMap<QString, QString> secrets;
    for (const PushChannel& channel : settings.channels) {
        if (!channel.key.isEmpty())
            secrets.insert(channel.id.toLower() + QStringLiteral(".key"), channel.key);
        if (!channel.sign.isEmpty())
            secrets.insert(channel.id.toLower() + QStringLiteral(".sign"), channel.sign);
    }
    return secrets;
}

PushSettings LoadPushSettings(const QString& folder, QStringList* problems) {
    const QDir dir(folder);
    // The other sections' bad values are told by the options' own reader; only trouble with
    // the file itself matters here.
    QStringList fileProblems;
    const PlayOptionsFile options =
        PlayOptionsFile::Load(dir.filePath(PlayOptionsFile::FileName()), &fileProblems);
    if (problems != nullptr)
        for (const QString& problem : fileProblems)
            if (problem.startsWith(u"选项文件"))
                problems->append(problem);
    const SecretFileContent secrets = ReadSecretFile(dir.filePath(SecretFileName()));
    if (!secrets.problem.isEmpty() && problems != nullptr)
        problems->append(secrets.problem);
    return ReadPushSettings(options, secrets.values, problems);
}

bool SavePushSecrets(const QString& folder, const PushSettings& settings, QString* reason) {
    const QString path = QDir(folder).filePath(SecretFileName());
    const QMap<QString, QString> secrets = SecretsOf(settings);
    if (secrets.isEmpty() && !QFileInfo::exists(path))
        return true;
    return WriteSecretFile(path, secrets, reason);
}

} // namespace xy::notify
