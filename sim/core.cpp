/*
 * Runs the web side and the zone side of the simulator around one shared State and Record. A web
 * request passes through HandleWeb to a scripted hook or to the site. An accepted zone socket
 * becomes a ZoneConnection, a connection of the ZoneThreads or a ReplayConnection, all numbered
 * from one counter. Live zone connections reach the rules, record and hooks through the
 * ZoneContext they are given, and ended battles come back to OnBattleEnded. The ports read 0 until
 * Listen has stored them, and Shutdown has to run while the members still exist.
 */
#include "sim/core.h"

#include "sim/http_server.h"
#include "sim/messages.h"
#include "sim/replay_connection.h"
#include "sim/replay_script.h"
#include "sim/zone_connection.h"
#include "sim/zone_threads.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace xy::sim::detail {

// The site gets a function for its base address, not a text, because the web port is unknown until
// Listen has run.
Core::Core(const SimulatorOptions& options, World world)
    : state(options, std::move(world)),
      m_site(state, [this] { return QStringLiteral("http://127.0.0.1:%1").arg(WebPort()); }),
      m_rules(
          state, [this](const QString& line) { Log(line); },
          [this](const ZoneSession& session) { OnBattleEnded(session); }) {
    record.KeepFrames(options.recordFrames);
}

Core::~Core() {
    // Servers and connections go here, while state, record and rules still exist; left to
    // QObject's child cleanup they would be deleted after those members.
    Shutdown();
}

bool Core::Listen(QString* error) {
    if (state.Options().zoneThreads > 1 && state.Options().dropAfterBattles > 0) {
        // The drop closes a connection by its id, which only the simulator's thread knows.
        if (error)
            *error = QStringLiteral("zone threads and dropping after battles do not go together");
        return false;
    }
    m_http = new HttpServer([this](const WebRequest& request) { return HandleWeb(request); }, this);
    connect(m_http, &HttpServer::BadRequest, this,
            [this](const QString& why) { Log(QStringLiteral("web: bad request: %1").arg(why)); });
    if (!m_http->Listen(state.Options().webPort, error)) {
        return false;
    }
    m_webPort = m_http->Port();
    m_zone = new ZoneListener(this);
    connect(m_zone, &QTcpServer::newConnection, this, &Core::OnZoneConnection);
    if (state.Options().zoneThreads > 1 && !state.Options().replay) {
        m_zoneThreads = std::make_unique<ZoneThreads>(
            state.Options().zoneThreads, [this] { return MakeZoneContext(); },
            [this](int closed) { OnZoneConnectionClosed(closed); });
        // Closed hours are refused on this thread (OnZoneConnection); the rest are served there.
        m_zone->SetAdopt([this](qintptr socket) {
            if (state.GameClosed())
                return false;
            // The id comes from the counter OnZoneConnection uses too, so ids stay unique across
            // both ways in.
            m_zoneThreads->Adopt(m_nextConnection++, socket);
            return true;
        });
    }
    if (!m_zone->listen(QHostAddress::LocalHost, state.Options().zonePort)) {
        if (error) {
            *error = QStringLiteral("zone port %1: %2")
                         .arg(state.Options().zonePort)
                         .arg(m_zone->errorString());
        }
        // The web side is already listening here, so it is closed again: a failed Listen leaves
        // neither port served.
        m_http->CloseAll();
        return false;
    }
    // With port 0 in the options the system picks a free one, so the real number is read back from
    // the listener.
    m_zonePort = m_zone->serverPort();
    Log(QStringLiteral("listening: web %1, zone %2").arg(WebPort()).arg(ZonePort()));
    return true;
}

void Core::Shutdown() {
    if (m_http) {
        m_http->CloseAll();
        delete m_http;
        m_http = nullptr;
    }
    if (m_zone) {
        m_zone->close();
        delete m_zone;
        m_zone = nullptr;
    }
    // The listener is gone by now, so no new socket can be handed to the threads while they are
    // taken down.
    m_zoneThreads.reset();
    const auto connections = m_connections;
    // Emptied before the aborts: if Abort emits Closed, the handler's take() finds nothing and
    // schedules no second delete. The loop walks a copy that the handler cannot change.
    m_connections.clear();
    for (ZoneConnection* connection : connections) {
        connection->Abort();
        delete connection;
    }
    const auto replays = m_replays;
    m_replays.clear();
    for (ReplayConnection* replay : replays) {
        replay->Abort();
        delete replay;
    }
}

void Core::SetReplyHook(ReplyHook hook) {
    // The hook is looked up anew for each frame, so a new one also applies to connections already
    // open, from their next frame on.
    std::lock_guard lock(m_hookMutex);
    m_replyHook = std::move(hook);
}

void Core::SetWebHook(WebHook hook) {
    std::lock_guard lock(m_hookMutex);
    m_webHook = std::move(hook);
}

void Core::Log(const QString& line) {
    // Recorded before the signal, so a receiver that looks into the record finds the line there.
    record.AddEvent(line);
    Q_EMIT EventLogged(line);
}

WebAnswer Core::HandleWeb(const WebRequest& request) {
    // Recorded before it is answered; the index finds the entry again once the status is known.
    const std::size_t index = record.AddWebRequest(request);
    WebHook hook;
    {
        // The hook is copied under the lock and called outside it, so a hook may itself set hooks
        // without deadlocking on the mutex.
        std::lock_guard lock(m_hookMutex);
        hook = m_webHook;
    }
    // A hook that returns nothing passes the request on to the site; when it does answer, the site
    // is not asked at all.
    std::optional<WebAnswer> scripted = hook ? hook(request) : std::nullopt;
    const WebAnswer answer = scripted ? *scripted : m_site.Handle(request);
    // Status 0 in the record marks a request that is deliberately left without an answer.
    record.SetWebStatus(index, answer.neverAnswer ? 0 : answer.status);
    Log(WebSite::Describe(request, answer) +
        (scripted ? QStringLiteral(" (scripted)") : QString()));
    Q_EMIT WebRequestReceived(request.path);
    return answer;
}

void Core::OnZoneConnection() {
    // One newConnection signal may stand for several waiting sockets, so the queue is drained
    // until it returns null.
    while (QTcpSocket* socket = m_zone->nextPendingConnection()) {
        if (state.GameClosed()) {
            // Closed hours: the zone refuses every connection.
            Log(QStringLiteral("zone: connection refused, the game is closed"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (state.Options().replay) {
            StartReplay(socket);
            continue;
        }
        const int id = m_nextConnection++;
        auto* connection = new ZoneConnection(id, socket, MakeZoneContext(), this);
        m_connections.insert(id, connection);
        connect(connection, &ZoneConnection::Closed, this, [this](int closed) {
            OnZoneConnectionClosed(closed);
            // deleteLater, because the connection is still inside its own signal here; a repeated
            // Closed finds no entry and deletes nothing.
            if (ZoneConnection* gone = m_connections.take(closed)) {
                gone->deleteLater();
            }
        });
    }
}

// What a zone connection uses of the simulator; every part of it may be used from any thread.
ZoneContext Core::MakeZoneContext() {
    // The lambdas below hold a bare pointer to this Core, so it must outlive every connection that
    // holds a context.
    ZoneContext context;
    context.rules = &m_rules;
    context.record = &record;
    context.pauses = &pauses;
    context.log = [this](const QString& line) { Log(line); };
    context.hook = [this](const ZoneFrame& frame, Outgoing& answer) {
        ReplyHook hook;
        {
            std::lock_guard lock(m_hookMutex);
            hook = m_replyHook;
        }
        if (hook) {
            hook(frame, answer);
        }
    };
    context.received = [this](const ZoneFrame& frame) {
        Q_EMIT FrameReceived(frame.command, frame.connection);
    };
    // Read at the time of the call: 0 until Listen has stored the port.
    context.zonePort = ZonePort();
    context.writeGapMs = state.Options().writeGapMs;
    context.joinWrites = state.Options().joinWrites;
    context.splitWritesInto = state.Options().splitWritesInto;
    return context;
}

void Core::OnZoneConnectionClosed(int closed) {
    state.DropConnection(closed);
    pauses.ConnectionClosed(closed);
}

// Each new connection plays the record's next connection.
void Core::StartReplay(QTcpSocket* socket) {
    const ReplayScript& script = *state.Options().replay;
    const int id = m_nextConnection++;
    const int index = m_replaysStarted++;
    ReplayContext context;
    // Connections beyond the recorded ones get no script and keep the context's defaults.
    if (index < script.connections.size()) {
        const ReplayConnectionScript& played = script.connections[index];
        // Points into the script owned by the options, which therefore have to outlive the
        // connection.
        context.script = &played;
        context.moreConnections = index + 1 < script.connections.size();
        if (context.moreConnections && !played.packets.isEmpty()) {
            const qint64 next = script.connections[index + 1].packets.front().atMs;
            // With packets from 1000 to 5000 ms here and the next connection starting at 8000 ms,
            // the gap is 3000 and the lifetime 7000.
            context.gapToNextMs = next - played.packets.back().atMs;
            context.lifetimeMs = next - played.packets.front().atMs;
        }
    }
    // A recorded login reply answers a login the record lacks; else the simulator's own.
    for (const ReplayConnectionScript& connection : script.connections)
        for (const ReplayPacket& packet : connection.packets)
            if (context.loginReply.isEmpty() && !packet.fromClient && packet.command == kZoneLogin)
                context.loginReply = ReplayBytes(packet.hex);
    if (context.loginReply.isEmpty()) {
        const std::uint32_t account = state.Account();
        const World world = state.WorldCopy(account);
        context.loginReply =
            BuildLoginReply(account, world.nickname, world.vip, world.titleNumber, world.map);
    }
    context.log = [this](const QString& line) { Log(line); };
    context.received = [this, id](const ParsedFrame& parsed) {
        record.AddFrame(RecordedFrame(parsed, id, Clock::now()));
        Q_EMIT FrameReceived(parsed.command, id);
    };
    context.sent = [this, id](const QByteArray& bytes) {
        record.AddWrite(RecordedWrite(bytes, id, Clock::now()));
    };
    ZoneConnectionInfo info;
    info.id = id;
    info.accepted = Clock::now();
    record.AddConnection(info);
    auto* replay = new ReplayConnection(id, socket, std::move(context), this);
    m_replays.insert(id, replay);
    connect(replay, &ReplayConnection::Closed, this, [this](int closed) {
        // The record keeps the entry and only marks it closed, so the connection still shows up in
        // later logs.
        record.UpdateConnection(closed, [](ZoneConnectionInfo& info) { info.open = false; });
        if (ReplayConnection* gone = m_replays.take(closed))
            gone->deleteLater();
    });
}

// Looks only at connections served on this thread: those of the zone threads and replays are not
// in the map. An id of 0 or more is returned even if that connection is no longer open; a negative
// one asks for the newest open one.
ZoneConnection* Core::Find(int connection) const {
    if (connection >= 0) {
        return m_connections.value(connection, nullptr);
    }
    // The newest open connection.
    for (auto it = m_connections.end(); it != m_connections.begin();) {
        // The map is sorted by id and ids only grow, so walking back from the end meets the newest
        // first.
        --it;
        if (it.value()->IsOpen()) {
            return it.value();
        }
    }
    return nullptr;
}

void Core::SendWrites(const QList<QByteArray>& writes, int gapMs, int connection) {
    if (ZoneConnection* target = Find(connection)) {
        target->QueueWrites(writes, 0, gapMs);
    } else {
        Log(QStringLiteral("scripted send: no open zone connection"));
    }
}

void Core::CloseZoneConnection(int connection) {
    // An id that is already gone is passed over silently, as can happen when the delayed drop
    // fires after the client has left.
    if (ZoneConnection* target = Find(connection)) {
        Log(QStringLiteral("zone %1: closed by the script").arg(target->Id()));
        target->Close();
    }
}

// Battles count per account: the over-use window, the drop after N battles and the figures.
void Core::OnBattleEnded(const ZoneSession& session) {
    record.CountBattleEnded();
    pauses.BattleEnded(session.account, Clock::now());
    const int ended = state.CountBattleEnded(session.account);
    const int dropAfter = state.Options().dropAfterBattles;
    // Equality, not "at least", makes the drop happen once per account: with 3, the third battle
    // drops the connection and the fourth does not.
    if (dropAfter > 0 && ended == dropAfter) {
        // After the battle's answer has been queued: the connection closes once it has gone out.
        const int connection = session.connection;
        // Captures plain values, since the session reference need not be valid any more when the
        // timer fires.
        QTimer::singleShot(0, this, [this, connection, ended] {
            Log(QStringLiteral("zone: dropping the connection after %1 battles").arg(ended));
            CloseZoneConnection(connection);
        });
    }
}

std::uint32_t Core::PrefixOf(int connection) const {
    const ZoneConnection* target = Find(connection);
    // A connection that exists but has not logged in yet also falls back to the first account.
    return target && target->LoggedIn() ? target->Account() : state.Account();
}

} // namespace xy::sim::detail
