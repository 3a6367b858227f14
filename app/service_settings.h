#pragma once

// The addresses of the outside services, which the client has no built-in values for: the
// section [services] of config.ini in the working folder (or of the file --config names).
// A missing file or key gives the empty value, never a made-up host.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace xy::app {

struct ServiceSettings {
    QString loginHost;          // login_host: the operator's login host
    QString gameSite;           // game_site: the game site of the landing page
    QString webApiHost;         // web_api_host: the game's web API host
    QString resourceBase;       // resource_base: the resource server's base address
    QString updateFileUrl;      // update_file_url: the maker's update file "3.txt"
    QString updatePackageUrl;   // update_package_url: the update package "xywg.zip"
    QString startupPageUrl;     // startup_page_url: the start-up page
    QString zoneHost;           // zone_host: the zone server of the built-in zone text
    QString zoneDomain;         // zone_domain: the gateway's zone domain
    int zonePort = 443;         // zone_port: 443 when absent or not a port number
    QStringList alternateZones; // alternate_zones: zone connection texts
    QString caption;            // caption: the sign-in and main windows' caption before login
};

// Only this much of the file is read.
inline constexpr qint64 kServiceSettingsReadLimit = 1 << 20;

// Reads the file, up to kServiceSettingsReadLimit bytes; a missing or unreadable file gives the
// defaults (all empty, port 443).
ServiceSettings LoadServiceSettings(const QString& configFile);

// The INI text (UTF-8, a byte order mark allowed): lines "[section]" and "key = value"; blank
// lines and lines starting with ";" or "#" are ignored; section and key names are matched
// without regard to case; spaces around names and values are dropped, and a value in double
// quotes keeps what lies between them. A key given twice keeps its last value. Only [services]
// is read; unknown keys are ignored. alternate_zones is split at commas, each entry trimmed,
// empty entries dropped.
ServiceSettings ParseServiceSettings(const QByteArray& iniText);

} // namespace xy::app
