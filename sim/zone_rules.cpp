/*
 * Turns each received frame into the packets that answer it and applies its effect to the shared
 * state. Answer is the entry for frames: a login frame goes to Login whatever the session holds,
 * while other frames must first pass two gates, a login on this connection and a session prefix
 * equal to its account. Login fills the session that those gates and the later answers rely on.
 * The cases shown read the world from a copy, and ChangeScene writes its one change back through
 * WithWorld. An empty Outgoing means that the frame gets no reply.
 */
#include "sim/zone_rules.h"

#include "sim/messages.h"
#include "sim/notice_texts.h"
#include "sim/state.h"

#include <algorithm>

namespace xy::sim::detail {

namespace {

// Pads to eight digits, so 0x1A2B is logged as 0x00001A2B. The prefix is joined after the
// upper-casing, which keeps its x in lower case.
QString Hex(std::uint32_t command) {
    return QStringLiteral("0x") +
           QString::number(command, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

// Both ends are included: 20101 and 20909 are temples, 20100 and 20910 are not. The numbers
// between form one unbroken range.
bool IsTemple(std::uint16_t map) {
    return map >= 20101 && map <= 20909;
}

} // namespace

Outgoing One(const QByteArray& packet) {
    Outgoing out;
    out.writes.append(packet);
    return out;
}

// The state is kept by reference and must outlive the rules; the two callbacks are moved in.
ZoneRules::ZoneRules(State& state, Log log, std::function<void(const ZoneSession&)> battleEnded)
    : m_state(state), m_log(std::move(log)), m_battleEnded(std::move(battleEnded)) {}

// Narrows the preface from the outside in: first line, ending, then the single line between them.
// zoneNumber is written only on success and why only on failure, so the caller must look at the
// result before reading either.
bool ZoneRules::CheckPreface(const QByteArray& preface, std::uint16_t zonePort, int* zoneNumber,
                             QString* why) const {
    const SimulatorOptions& options = m_state.Options();
    if (!preface.startsWith("tgw_l7_forward\r\n")) {
        *why = QStringLiteral("the preface does not begin with tgw_l7_forward CR LF");
        return false;
    }
    if (!preface.endsWith("\r\n\r\n")) {
        *why = QStringLiteral("the preface does not end with CR LF CR LF");
        return false;
    }
    // Between the first line and the final CR LF CR LF: exactly one line.
    const QByteArray line =
        preface.size() >= 20 ? preface.mid(16, preface.size() - 16 - 4) : QByteArray();
    // The first line with its CR LF takes 16 bytes and the ending 4. The 18 bytes of
    // "tgw_l7_forward" CR LF CR LF pass both tests above because the two share a CR LF; the size
    // test then leaves the line empty instead of asking mid for -2 bytes, and it is refused here.
    if (line.isEmpty() || line.contains('\r') || line.contains('\n')) {
        *why = QStringLiteral("the preface must hold exactly one host line");
        return false;
    }
    const QString host = QString::fromLatin1(line);
    // This is a copy, so putting the main zone in front leaves the options as they were.
    QList<int> zones = options.alternateZones;
    zones.prepend(options.zoneNumber);
    for (int zone : zones) {
        // Each zone is tried with both ports. The comparison is exact, so a different case or an
        // extra space in the host line fails.
        for (int port : {443, static_cast<int>(zonePort)}) {
            if (host ==
                QStringLiteral("Host: zone%1.%2:%3").arg(zone).arg(options.zoneDomain).arg(port)) {
                *zoneNumber = zone;
                return true;
            }
        }
    }
    *why = QStringLiteral("unexpected host line \"%1\" (expected Host: zone%2.%3:443)")
               .arg(host.left(80))
               .arg(options.zoneNumber)
               .arg(options.zoneDomain);
    // The message quotes at most 80 characters of what the client sent. It names only the main
    // zone with port 443, although the loop also accepts the alternate zones and the zone port.
    return false;
}

// close is only ever set to true, and only by Login, so the caller has to start it at false.
Outgoing ZoneRules::Answer(ZoneSession& session, const ZoneFrame& frame, bool* close) {
    // This comes before the logged-in test, because otherwise no connection could ever get past
    // that test.
    if (frame.command == kZoneLogin) {
        return Login(session, frame, close);
    }
    if (!session.loggedIn) {
        m_log(QStringLiteral("zone %1: %2 before a login; ignored")
                  .arg(session.connection)
                  .arg(Hex(frame.command)));
        return {};
    }
    // From here on the account comes from the session. A frame whose prefix names another account
    // is dropped without an answer, and the connection stays open.
    const std::uint32_t account = session.account;
    if (frame.sessionPrefix != account) {
        m_log(QStringLiteral("zone %1: %2 with session prefix %3, not the account; ignored")
                  .arg(session.connection)
                  .arg(Hex(frame.command))
                  .arg(frame.sessionPrefix, 8, 16, QLatin1Char('0')));
        return {};
    }
    switch (frame.command) {
    case kPlayerDetails: {
        const World world = m_state.WorldCopy(account);
        return One(BuildPlayerDetails(account, world.money, world.avatarLayers));
    }
    case kOnlineTime: {
        // The cast drops a part second, so 90.9 seconds count as 90; with 600 seconds at login the
        // answer is 690. The lower bound of 0 keeps a negative sum from wrapping to a huge
        // unsigned number.
        const auto online =
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - session.loginTime);
        return One(BuildOnlineTime(
            account, static_cast<std::uint32_t>(std::max<qint64>(
                         0, m_state.Options().onlineSecondsAtLogin + online.count()))));
    }
    case kChangeScene:
        return ChangeScene(session, frame);
    case kCreditStart: {
        const int gameId = static_cast<int>(ReadU16(frame.payload, 2));
        m_state.OpenCredit(session.connection, account, gameId);
        m_log(QStringLiteral("zone %1: credit cycle of game %2 opened")
                  .arg(session.connection)
                  .arg(gameId));
        return One(BuildAck(frame.command, account));
    }
    case kCreditEnd:
        m_state.CloseCredit(session.connection);
        m_log(QStringLiteral("zone %1: credit cycle closed").arg(session.connection));
        return One(BuildAck(frame.command, account));
    case kPreBattleAll:
    case kPreBattlePerPet:
    case kBattleRequest:
    case kBattleFollowUp:
    case kBattleAction:
    case kTurn:
        return Battle(session, frame);
    case kPetBagList:
        return One(BuildPetBagList(account, m_state.WorldCopy(account).bag));
    case kWarehouseList: {
        Outgoing out;
        out.writes = WarehouseWrites(account);
        return out;
    }
    case kSkillCandidates: {
        const std::uint16_t species = static_cast<std::uint16_t>(ReadU16(frame.payload, 2));
        // The slot counts from 1. A payload without the fifth byte gives slot 0, which selects no
        // pet. The cast to unsigned char keeps a byte such as 200 from turning into -56.
        const int slot =
            frame.payload.size() > 4 ? static_cast<unsigned char>(frame.payload[4]) : 0;
        const World world = m_state.WorldCopy(account);
        std::vector<std::uint16_t> codes;
        // The pointer refers into the local copy of the world, so it must not be kept beyond this
        // case.
        const Pet* pet = slot >= 1 && slot <= static_cast<int>(world.bag.size())
                             ? &world.bag[static_cast<std::size_t>(slot - 1)]
                             : nullptr;
        for (std::uint16_t code : world.skillCandidates) {
            // A candidate is left out only if the pet in that slot has the species the client
            // named and already has the skill. With no such pet, or another species there, the
            // whole candidate list is sent.
            const bool known = pet && pet->species == species &&
                               std::any_of(pet->skills.begin(), pet->skills.end(),
                                           [&](const PetSkill& s) { return s.code == code; });
            if (!known) {
                codes.push_back(code);
            }
        }
        return One(BuildSkillCandidates(account, codes));
    }
    case kStoredPetDetails: {
        const std::uint16_t species = static_cast<std::uint16_t>(ReadU16(frame.payload, 4));
        const std::uint32_t id = ReadU32(frame.payload, 6);
        const World world = m_state.WorldCopy(account);
        // The id and the species must both match. If no stored pet fits, the client still gets an
        // answer: an acknowledgement built with 1 as its last argument, unlike the plain ones
        // above.
        for (const Pet& pet : world.warehouse) {
            if (pet.id1 == id && pet.species == species) {
                return One(BuildStoredPetDetails(account, pet));
            }
        }
        m_log(QStringLiteral("zone %1: no stored pet %2/%3")
                  .arg(session.connection)
                  .arg(species)
                  .arg(id, 8, 16, QLatin1Char('0')));
        return One(BuildAck(frame.command, account, 1));
    }
    case kBeforeTakeAlong:
    case kTakeAlong:
    case kMakeFirst:
    case kStorePet:
    case kReleasePet:
    case kReplaceSkill:
        return PetAction(session, frame);
    default:
        m_log(QStringLiteral("zone %1: unknown command %2; ignored")
                  .arg(session.connection)
                  .arg(Hex(frame.command)));
        return {};
    }
}

Outgoing ZoneRules::Login(ZoneSession& session, const ZoneFrame& frame, bool* close) {
    // The session prefix names the account; only that account's last key logs in.
    const std::uint32_t account = frame.sessionPrefix;
    // An account without a key cannot log in. A payload of two bytes or fewer leaves nothing after
    // mid(2), which would equal an empty key, so the test below rejects an empty key first.
    const QByteArray key = m_state.LastKey(account);
    if (!m_state.HasAccount(account)) {
        m_log(QStringLiteral(
                  "zone %1: login refused: the session prefix is no account of this server")
                  .arg(session.connection));
        *close = true;
        return {};
    }
    // Payload: the zone login field (2 bytes), then the login key's bytes.
    if (key.isEmpty() || frame.payload.mid(2) != key) {
        m_log(QStringLiteral("zone %1: login refused: wrong login key").arg(session.connection));
        *close = true;
        return {};
    }
    // The script is asked only after the account and key have passed, so a login refused for those
    // reasons never reaches it.
    if (m_state.TakeLoginRefusal()) {
        m_log(QStringLiteral("zone %1: login refused by the script").arg(session.connection));
        *close = true;
        return {};
    }
    const SimulatorOptions& options = m_state.Options();
    // A notice answers the login without completing it: the session is left as it was and close is
    // not set, so the client can send another login on the same connection.
    switch (m_state.CurrentLoginNotice()) {
    case LoginNotice::TooFrequent:
        m_log(QStringLiteral("zone %1: login answered with the too-frequent notice")
                  .arg(session.connection));
        return One(BuildLoginNotice(account, NoticeTooFrequent()));
    case LoginNotice::ServerMissing:
        m_log(QStringLiteral("zone %1: login answered with the server-missing notice")
                  .arg(session.connection));
        return One(BuildLoginNotice(account, NoticeServerMissing()));
    case LoginNotice::RoomFull:
        // Only the main zone is full. A login on an alternate zone leaves the switch and completes
        // normally.
        if (session.zoneNumber == options.zoneNumber) {
            m_log(QStringLiteral("zone %1: login answered with the room-full notice")
                      .arg(session.connection));
            return One(BuildLoginNotice(account, NoticeRoomFull()));
        }
        break;
    case LoginNotice::None:
        break;
    }
    session.loggedIn = true;
    session.account = account;
    session.loginTime = Clock::now();
    const World world = m_state.WorldCopy(account);
    m_log(QStringLiteral("zone %1: logged in on zone %2, map %3, account %4")
              .arg(session.connection)
              .arg(session.zoneNumber)
              .arg(world.map)
              .arg(account));
    Outgoing out;
    const QByteArray reply =
        BuildLoginReply(account, world.nickname, world.vip, world.titleNumber, world.map);
    // The option wraps only the login reply in a carrier; the monsters of the current map follow
    // as a separate write in either case.
    out.writes.append(options.loginReplyInCarrier ? BuildCarrier(account, reply) : reply);
    out.writes.append(BuildWildMonsters(account, world.Map(world.map).monsters));
    return out;
}

Outgoing ZoneRules::ChangeScene(const ZoneSession& session, const ZoneFrame& frame) {
    const std::uint32_t account = session.account;
    // The destination fills payload bytes 2 and 3, so at least 4 bytes are needed.
    if (frame.payload.size() < 4) {
        m_log(QStringLiteral("change scene without a destination; ignored"));
        return {};
    }
    const auto destination = static_cast<std::uint16_t>(ReadU16(frame.payload, 2));
    const World world = m_state.WorldCopy(account);
    const MapInfo map = world.Map(destination);
    // A refused map or destination 0 gets the notice, and the account stays on its present map.
    if (map.refused || destination == 0) {
        m_log(QStringLiteral("change scene to %1 refused").arg(destination));
        return One(BuildSceneNotice(account, world.refusalNotice));
    }
    // Only the map field is set on the live world. Writing back the whole copy taken above could
    // undo changes made to other fields in the meantime.
    m_state.WithWorld(account, [&](World& w) {
        w.map = destination;
        return 0;
    });
    m_log(QStringLiteral("change scene to %1").arg(destination));
    Outgoing out;
    // The scene change goes out before the monsters, which are those of the destination. For map
    // 20105 the temple flag is true.
    out.writes.append(BuildSceneChange(account, destination, IsTemple(destination)));
    out.writes.append(BuildWildMonsters(account, map.monsters));
    return out;
}

} // namespace xy::sim::detail
