/*
 * Turns the text of an INI file into a ServiceSettings. Loading opens the file and hands its bytes
 * to the parser, which first gathers the one wanted section into a map and then picks known keys
 * from it. A key that is absent comes out of the map as an empty string, so text fields need no
 * check; only the port and the zone list are worked on further.
 */
#include "service_settings.h"

#include "util/ini_lines.h"

#include <QFile>
#include <QHash>

using namespace Qt::StringLiterals;

namespace xy::app {
namespace {

// wanted must be in lower case: section names are lowered before the comparison, and so are the
// keys of the result.
QHash<QString, QString> ReadSection(const QByteArray& iniText, const QString& wanted) {
    QHash<QString, QString> values;
    QString section;
    const QList<QByteArray> lines = iniText.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ini::Line line = ini::ReadLine(lines[i], ini::ConfigSyntax(), i == 0);
        if (line.kind == ini::Line::Kind::Section)
            section = line.section.toLower();
        else if (line.kind == ini::Line::Kind::Entry && section == wanted)
            values.insert(line.key.toLower(), line.value); // the last of two equal keys counts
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
    // Both tests are needed: "443x" fails the conversion and "70000" converts but is out of range;
    // each gives 443.
    s.zonePort = ok && port >= 1 && port <= 65535 ? port : 443;
    // "a, ,b" gives a and b. An absent key splits into one empty entry, which is dropped, so the
    // list stays empty.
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
