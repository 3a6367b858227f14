#pragma once

// The zone server's rules: what each received frame does to the world and which packets answer it.
// Pure logic over State; the transport (sockets, preface bytes, timing of writes) is
// ZoneConnection.

#include "sim/sim_types.h"

#include <functional>
#include <set>

namespace xy::sim::detail {

class State;

// One zone connection's game state.
struct ZoneSession {
    int connection = 0;
    int zoneNumber = 0;
    std::uint32_t account = 0; // set by the login; every answer uses this account's state
    bool loggedIn = false;
    Clock::time_point loginTime;
    bool inBattle = false;
    int skillActions = 0;
    std::set<int> fighters; // bag positions that fought in the current battle
    std::uint16_t opponent = 0;
};

// An answer of one write.
Outgoing One(const QByteArray& packet);

class ZoneRules {
public:
    using Log = std::function<void(const QString&)>;

    ZoneRules(State& state, Log log, std::function<void(const ZoneSession&)> battleEnded);

    // Checks the gateway preface (CR LF CR LF included): "tgw_l7_forward", then the host line
    // "Host: zone<N>.<domain>:<port>" with N the main or an alternate zone and the port 443 or the
    // zone port. Sets the zone number or says why not.
    bool CheckPreface(const QByteArray& preface, std::uint16_t zonePort, int* zoneNumber,
                      QString* why) const;

    // The writes that answer one frame, in order, one element per TCP write. Sets close when the
    // connection must be closed (a refused login).
    Outgoing Answer(ZoneSession& session, const ZoneFrame& frame, bool* close);

private:
    Outgoing Login(ZoneSession& session, const ZoneFrame& frame, bool* close);
    Outgoing ChangeScene(const ZoneSession& session, const ZoneFrame& frame);
    Outgoing Battle(ZoneSession& session, const ZoneFrame& frame);
    Outgoing PetAction(const ZoneSession& session, const ZoneFrame& frame);
    QList<QByteArray> WarehouseWrites(std::uint32_t account);

    State& m_state;
    Log m_log;
    std::function<void(const ZoneSession&)> m_battleEnded;
};

} // namespace xy::sim::detail
