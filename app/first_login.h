#pragma once

// The steps every client takes between a sign-in and the zone connection, whatever shows it: the
// game data of the working folder, the web zone login that gives the key (the kept sign-in's
// answer when it has just been asked), and the zone settings from config.ini.

#include "app/service_settings.h"
#include "net/zone_connection.h"
#include "web/zone_login.h"

#include <optional>

namespace xy {
class StatusLog;
class ZoneClient;
struct RunContext;
} // namespace xy

namespace xy::app {

// The game's names and the experience table, from the working folder when it holds them (a
// refdata.txt that is no game data is said in the status log and the built-in one used).
void LoadGameData(RunContext& ctx, const QString& folder, StatusLog& log);

enum class FirstLogin {
    Keyed,        // the session has the key: connect
    GameClosed,   // answered without a key and reconnection is on: the game is waited for
    NoConnection, // no key and nothing to wait for: the start ends with ExitNoConnection
};
// The web zone login of the start: kept is the answer the kept sign-in has just fetched (none: it
// is asked now). With a key the run's session gets it.
FirstLogin TakeFirstZoneLogin(std::optional<LoginValues> kept, const Text& webApiHost,
                              bool reconnectOn, RunContext& ctx);
// What the start says when it ends without a key.
QString NoZoneLoginText();

ZoneSettings ZoneSettingsFrom(const ServiceSettings& services);

// The first zone connection of a start. Reconnection off: a server out of reach ends the program
// as the zone client says; true. On: a refused connect is said once in the status log with the
// address (for a zone_host that is wrong rather than closed) and false returned: the game is
// waited for as during play.
bool ConnectFirstZone(ZoneClient& zone, bool reconnectOn, const QString& zoneHost, StatusLog& log);

} // namespace xy::app
