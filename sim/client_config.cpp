/*
 * Writes the client's settings as ini text that leads each service back to the simulator. The web
 * host and port passed in become the base of the web addresses, while the zone port is passed
 * separately. Alternate zones are each encoded as a connection text and joined with commas into
 * one value.
 */
#include "sim/client_config.h"

#include <QStringList>

namespace xy::sim {

namespace {

// A zone field: the zone number's decimal digits as hexadecimal character codes, first "3" dropped.
QString ZoneField(int zoneNumber) {
    // Zone 12 becomes the characters "12", then "3132" in hexadecimal, then "132". Each digit's
    // code starts with 3, so the first character dropped is the same for every non-negative
    // number.
    const QByteArray hex = QByteArray::number(zoneNumber).toHex().toUpper();
    return QString::fromLatin1(hex.mid(1));
}

} // namespace

// For zone 12 the text begins "000132111", followed by the host and the fixed rest; just the zone
// field varies.
QString ZoneConnectionTextOf(int zoneNumber) {
    return QStringLiteral("000") + ZoneField(zoneNumber) + QStringLiteral("111127.0.0.1222") +
           QStringLiteral("08BE") + QStringLiteral("333");
}

QString ClientConfigText(const SimulatorOptions& options, const QString& webHostPort,
                         std::uint16_t zonePort) {
    const QString webBase = QStringLiteral("http://") + webHostPort;
    // Keeps the order of the options; an empty list leaves the key with an empty value.
    QStringList alternates;
    for (int zone : options.alternateZones) {
        alternates << ZoneConnectionTextOf(zone);
    }
    QString ini;
    ini += QStringLiteral("; Settings for the client (xingye), written by xingye-sim.\n");
    ini += QStringLiteral("[services]\n");
    ini += QStringLiteral("login_host=%1\n").arg(webHostPort);
    ini += QStringLiteral("game_site=%1\n").arg(webHostPort);
    ini += QStringLiteral("web_api_host=%1\n").arg(webHostPort);
    // The client appends "/res/avatar/…" and "/res/combat/icons/…" to the base address.
    ini += QStringLiteral("resource_base=%1\n").arg(webBase);
    ini += QStringLiteral("update_file_url=%1/update/3.txt\n").arg(webBase);
    ini += QStringLiteral("update_package_url=%1/update/xywg.zip\n").arg(webBase);
    // The key is written even when the startup page is off, then with nothing after the equals
    // sign.
    ini += QStringLiteral("startup_page_url=%1\n")
               .arg(options.startupPage ? webBase + QStringLiteral("/start.html") : QString());
    ini += QStringLiteral("zone_host=127.0.0.1\n");
    ini += QStringLiteral("zone_domain=%1\n").arg(options.zoneDomain);
    ini += QStringLiteral("zone_port=%1\n").arg(zonePort);
    ini += QStringLiteral("alternate_zones=%1\n").arg(alternates.join(QLatin1Char(',')));
    ini += QStringLiteral("caption=%1\n").arg(options.caption);
    return ini;
}

} // namespace xy::sim
