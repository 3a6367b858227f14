/*
 * Pushes the accounts' state and status logs to the open pages over WebSockets. Take admits a
 * socket and sends it the whole list; after that, signals from the model and the supervisor only
 * mark folders in m_dirty, and Tick does the looking and sending. m_sent is the one base of
 * changes that the viewers share, while the log reader belongs to the single viewer. Both timers
 * run only while there is a viewer, and Drop clears the base when the last one leaves.
 */
#include "account_feed.h"

#include "accounts/accounts_model.h"
#include "ctl/status_log_reader.h"
#include "fleet/account_view.h"
#include "fleet/fleet_supervisor.h"
#include "fleet/web_socket_door.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace xy::fleet {

namespace {

// Every so many ticks each account is looked at again, for what changes with time alone (an
// account that stalls says nothing).
constexpr int kTicksPerFullLook = 8;
// In bytes, for a frame as well as for a whole message: a page sends nothing longer than a watch
// request.
constexpr qint64 kLargestMessage = 4096;

QByteArray Compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Held by unique_ptr in m_viewers, so its address stays the same when the vector grows or shrinks;
// the socket's connections keep that address.
struct AccountFeed::Viewer {
    std::unique_ptr<QWebSocket> socket;
    QString watched; // the folder whose status log it follows
    std::unique_ptr<ctl::StatusLogReader> log;
};

AccountFeed::AccountFeed(QAbstractHttpServer* server, FleetSupervisor* supervisor)
    : QObject(server), m_supervisor(supervisor) {
    WebSocketDoor::Of(server)->Route(
        kPath, [this](std::unique_ptr<QWebSocket> socket) { Take(std::move(socket)); });
    const accounts::AccountsModel* model = supervisor->Model();
    // Only marks the folder: a row that changes ten times between two ticks is turned into JSON
    // once. With no viewer the marks stay, one per folder at most, until a later tick clears them.
    connect(model, &accounts::AccountsModel::rowChanged, this,
            [this, model](int row) { m_dirty.insert(model->Row(row).folder); });
    connect(supervisor, &FleetSupervisor::supervisionChanged, this,
            [this](const QString& folder) { m_dirty.insert(folder); });
    connect(&m_tick, &QTimer::timeout, this, &AccountFeed::Tick);
    m_tick.setInterval(kTickMs);
    connect(&m_ping, &QTimer::timeout, this, [this] {
        for (const auto& viewer : m_viewers)
            viewer->socket->ping();
    });
    m_ping.setInterval(kPingMs);
}

// Defined here because destroying m_viewers needs the full Viewer type, which the header only
// declares.
AccountFeed::~AccountFeed() = default;

void AccountFeed::Take(std::unique_ptr<QWebSocket> socket) {
    // The socket over the limit is let go by the event loop rather than deleted right after close.
    if (Viewers() >= kMostViewers) {
        socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        socket.release()->deleteLater();
        return;
    }
    socket->setMaxAllowedIncomingMessageSize(kLargestMessage);
    socket->setMaxAllowedIncomingFrameSize(kLargestMessage);
    auto viewer = std::make_unique<Viewer>();
    viewer->socket = std::move(socket);
    Viewer* raw = viewer.get();
    connect(raw->socket.get(), &QWebSocket::textMessageReceived, this,
            [this, raw](const QString& message) { OnMessage(raw, message); });
    // Queued: a socket may end while the feed goes through its viewers.
    connect(
        raw->socket.get(), &QWebSocket::disconnected, this, [this, raw] { Drop(raw); },
        Qt::QueuedConnection);
    m_viewers.push_back(std::move(viewer));

    // The first look: every account as it is now. What the others were last sent stays the
    // base of the changes: a change not sent yet goes to them too (and again to this one).
    const bool first = m_viewers.size() == 1;
    // Only the first viewer may fill m_sent. If a second one did, an account that changed since
    // the last tick would already match the base, and the first viewer would not be sent that
    // change.
    if (first)
        m_sent.clear();
    const std::vector<AccountView> views =
        ViewAccounts(*m_supervisor, QDateTime::currentDateTime());
    QJsonArray accounts;
    for (const AccountView& view : views) {
        const QJsonObject json = AccountJson(view);
        // The key must equal the folder's file name that SendChanges works out, or the next tick
        // would report the account as removed and send it again as new.
        if (first)
            m_sent.insert(view.name, Compact(json));
        accounts.append(json);
    }
    Send(*raw, Compact({{u"type"_s, u"accounts"_s}, {u"accounts"_s, accounts}}));
    m_tick.start();
    m_ping.start();
}

// A viewer follows one log at a time: a new name replaces the reader, and a name the fleet does
// not run ends the following. Text that is not a JSON object gives an empty name and goes through
// the same lookup.
void AccountFeed::OnMessage(Viewer* viewer, const QString& message) {
    const QJsonObject asked = QJsonDocument::fromJson(message.toUtf8()).object();
    const QString name = asked.value(u"watch"_s).toString();
    // Only a folder the fleet runs, by its exact name.
    const AccountFolder* folder = m_supervisor->Folders()->Named(name);
    if (!folder) {
        viewer->watched.clear();
        viewer->log.reset();
        return;
    }
    viewer->watched = folder->path;
    viewer->log = std::make_unique<ctl::StatusLogReader>(folder->path);
    // The reader that gives the tail is kept for SendLogs to poll. These lines go out with reset
    // true and the later ones with false, which tells a fresh log from its continuation.
    const QStringList lines = viewer->log->Tail(kLogLinesAtFirst);
    Send(*viewer, Compact({{u"type"_s, u"log"_s},
                           {u"name"_s, name},
                           {u"lines"_s, QJsonArray::fromStringList(lines)},
                           {u"reset"_s, true}}));
}

// Runs queued, so the pointer is only compared, and not followed, until it is found among the
// viewers kept.
void AccountFeed::Drop(Viewer* viewer) {
    const auto found = std::find_if(m_viewers.begin(), m_viewers.end(),
                                    [viewer](const auto& kept) { return kept.get() == viewer; });
    if (found == m_viewers.end())
        return;
    // Not from within the socket's own signal: it goes once the event loop is back.
    (*found)->socket.release()->deleteLater();
    m_viewers.erase(found);
    if (m_viewers.empty()) {
        m_tick.stop();
        m_ping.stop();
        m_sent.clear();
    }
}

// The limit is tested before the message is queued, so one message may take the waiting bytes past
// 1,048,576; the next Send then aborts. The viewer stays in m_viewers until the queued Drop, so
// callers may go on looping over it.
void AccountFeed::Send(Viewer& viewer, const QByteArray& message) {
    if (viewer.socket->bytesToWrite() > kMostWaitingBytes) {
        viewer.socket->abort();
        return;
    }
    viewer.socket->sendTextMessage(QString::fromUtf8(message));
}

void AccountFeed::Tick() {
    SendChanges();
    SendLogs();
}

void AccountFeed::SendChanges() {
    // Every eighth tick, which at 250 ms is every 2 s.
    const bool fullLook = ++m_ticksSinceFullLook >= kTicksPerFullLook;
    if (fullLook)
        m_ticksSinceFullLook = 0;
    const accounts::AccountsModel* model = m_supervisor->Model();
    const QDateTime now = QDateTime::currentDateTime();
    QJsonArray changed;
    QSet<QString> present;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString& folder = model->Row(row).folder;
        const QString name = QFileInfo(folder).fileName();
        present.insert(name);
        // An account missing from m_sent is looked at even when unmarked, so a new one does not
        // wait for the full look.
        if (!fullLook && !m_dirty.contains(folder) && m_sent.contains(name))
            continue;
        const QJsonObject json = AccountJson(ViewAccount(*m_supervisor, row, now));
        QByteArray bytes = Compact(json);
        // A new name gets an empty entry here, which differs from its JSON, so the account goes
        // out as changed.
        QByteArray& sent = m_sent[name];
        if (sent != bytes) {
            sent = std::move(bytes);
            changed.append(json);
        }
    }
    m_dirty.clear();
    // Names sent before that have no row now are reported once, since they leave m_sent here.
    QJsonArray removed;
    for (auto it = m_sent.begin(); it != m_sent.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        removed.append(it.key());
        it = m_sent.erase(it);
    }
    if (changed.isEmpty() && removed.isEmpty())
        return;
    const QByteArray message =
        Compact({{u"type"_s, u"changed"_s}, {u"accounts"_s, changed}, {u"removed"_s, removed}});
    for (const auto& viewer : m_viewers)
        Send(*viewer, message);
}

void AccountFeed::SendLogs() {
    for (const auto& viewer : m_viewers) {
        if (!viewer->log)
            continue;
        const QStringList lines = viewer->log->Poll();
        if (lines.isEmpty())
            continue;
        Send(*viewer, Compact({{u"type"_s, u"log"_s},
                               {u"name"_s, QFileInfo(viewer->watched).fileName()},
                               {u"lines"_s, QJsonArray::fromStringList(lines)},
                               {u"reset"_s, false}}));
    }
}

} // namespace xy::fleet
