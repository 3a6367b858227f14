#include "service_settings.h"

#include <QFile>
#include <QHash>

using namespace Qt::StringLiterals;

namespace xy::app {
namespace {

QString Unquote(const QString& value) {
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

QHash<QString, QString> ReadSection(const QByteArray& iniText, const QString& wanted) {
    QString text = QString::fromUtf8(iniText);
    // However many byte order marks an editor left at the start.
    while (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QHash<QString, QString> values;
    QString section;
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            section = (end > 0 ? line.mid(1, end - 1) : line.mid(1)).trimmed().toString().toLower();
            continue;
        }
        if (section != wanted)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toString().toLower();
        values.insert(key, Unquote(line.mid(equals + 1).trimmed().toString()));
    }
    return values;
}

} // namespace

ServiceSettings ParseServiceSettings(const QByteArray& iniText) {
    const QHash<QString, QString> v = ReadSection(iniText, u"services"_s);
    ServiceSettings s;
    s.loginHost = v.value(u"login_host"_s);
    s.gameSite = v.value(u"game_site"_s);
    s.webApiHost = v.value(u"web_api_host"_s);
    s.resourceBase = v.value(u"resource_base"_s);
    s.updateFileUrl = v.value(u"update_file_url"_s);
    s.updatePackageUrl = v.value(u"update_package_url"_s);
    s.startupPageUrl = v.value(u"startup_page_url"_s);
    s.zoneHost = v.value(u"zone_host"_s);
    s.zoneDomain = v.value(u"zone_domain"_s);
    bool ok = false;
    const int port = v.value(u"zone_port"_s).toInt(&ok);
    s.zonePort = ok && port >= 1 && port <= 65535 ? port : 443;
    for (const QString& entry : v.value(u"alternate_zones"_s).split(u',')) {
        if (const QString trimmed = entry.trimmed(); !trimmed.isEmpty())
            s.alternateZones.append(trimmed);
    }
    s.caption = v.value(u"caption"_s);
    return s;
}

ServiceSettings LoadServiceSettings(const QString& configFile) {
    QFile file(configFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A settings file is a few hundred bytes; of a huge one only the start is read.
    return ParseServiceSettings(file.read(kServiceSettingsReadLimit));
}

} // namespace xy::app
