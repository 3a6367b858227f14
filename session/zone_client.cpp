#include "zone_client.h"

#include "game/online_time_packets.h"
#include "session/zone_login_reply.h"
#include "util/delay.h"

#include <QTcpSocket>

namespace xy {

ZoneClient::ZoneClient(QTcpSocket* socket, RunContext& ctx, ZoneSettings settings, StatusLog& log,
                       ShellActions& shell, QTimer* refreshTimer, QObject* parent)
    : QObject(parent), m_refreshTimer(refreshTimer ? refreshTimer : &m_ownRefreshTimer),
      m_socket(socket), m_ctx(ctx), m_log(log), m_shell(shell),
      m_session(socket, ctx.sender, ctx.session, log, shell, std::move(settings)),
      m_dispatcher({.battleOver = ctx.automation.battleOver,
                    .suspended = ctx.automation.suspended,
                    .petBagBusy = ctx.automation.petBagBusy,
                    .warehouseBusy = ctx.automation.warehouseBusy},
                   ctx.sender, log) {
    m_refreshTimer->setObjectName(QStringLiteral("刷新时间"));
    m_refreshTimer->setTimerType(Qt::PreciseTimer);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { RequestOnlineTime(m_ctx.sender); });

    Routes().onZoneLoginReply = [this](Text packetText) {
        const ZoneLoginTarget target{
            .ctx = m_ctx,
            .log = m_log,
            .shell = m_shell,
            .alternateZones = m_session.Settings().alternateZones,
            // Not from inside the data-arrived handler: the new connection replaces the socket
            // whose data is being handled.
            .connectZone =
                [this](const Text& zone) {
                    QMetaObject::invokeMethod(
                        this, [this, zone] { ConnectZone(zone); }, Qt::QueuedConnection);
                },
            .startOnlineTimer = [this] { m_refreshTimer->start(ScaledMs(30000)); },
        };
        const LoginOutcome outcome = OnZoneLoginReply(target, packetText);
        Q_EMIT loginReplied(outcome);
    };

    m_incompletePacket.setSingleShot(true);
    m_incompletePacket.setInterval(kIncompletePacketMs);
    connect(&m_incompletePacket, &QTimer::timeout, this, [this] { m_dispatcher.FlushPending(); });

    if (socket != nullptr)
        connect(socket, &QIODevice::readyRead, this, &ZoneClient::OnReadyRead);
}

bool ZoneClient::ConnectZone(const Text& zoneConnectionText) {
    ForgetIncompletePacket();
    return m_session.ConnectZone(zoneConnectionText);
}

void ZoneClient::ForgetIncompletePacket() {
    // Half a packet of the old connection never joins the new connection's bytes.
    m_incompletePacket.stop();
    m_dispatcher.ResetStream();
}

bool ZoneClient::ConnectBuiltInZone() {
    return ConnectZone(BuiltInZoneConnectionText(m_session.Settings().zoneHost));
}

bool ZoneClient::TryConnectBuiltInZone() {
    ForgetIncompletePacket();
    return m_session.TryConnectZone(BuiltInZoneConnectionText(m_session.Settings().zoneHost));
}

void ZoneClient::OnReadyRead() {
    QTcpSocket* socket = m_socket.data();
    if (socket == nullptr)
        return;
    const QByteArray bytes = socket->readAll();
    if (bytes.isEmpty())
        return;
    // The socket raises no new data-arrived event while one is being handled, so handlers that
    // pump events (pauses, HTTP waits) run after this handler has returned: a chunk that arrives
    // meanwhile then gets its own event and reaches the dispatcher at once.
    QMetaObject::invokeMethod(
        this,
        [this, bytes] {
            m_dispatcher.OnDataArrived(
                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            // Counted from the last bytes that came: a slow but steady packet is waited for.
            if (m_dispatcher.PendingBytes() == 0)
                m_incompletePacket.stop();
            else
                m_incompletePacket.start();
        },
        Qt::QueuedConnection);
}

} // namespace xy
