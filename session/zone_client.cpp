#include "zone_client.h"

#include "game/online_time_packets.h"
#include "session/zone_login_reply.h"
#include "util/delay.h"

namespace xy {

ZoneClient::ZoneClient(RunContext& ctx, ZoneSettings settings, StatusLog& log, ShellActions& shell,
                       QTimer* refreshTimer, QObject* parent)
    : QObject(parent), m_refreshTimer(refreshTimer ? refreshTimer : &m_ownRefreshTimer), m_ctx(ctx),
      m_log(log), m_shell(shell),
      m_session(ctx.link, ctx.sender, ctx.session, log, shell, std::move(settings)),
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
            .waitOutTooFrequent = m_tooFrequentWaiter,
        };
        const LoginOutcome outcome = OnZoneLoginReply(target, packetText);
        Q_EMIT loginReplied(outcome);
    };

    // Packets start their routing in the order they arrived; the dispatcher keeps that order
    // also when a handler lets the next ones in while it waits.
    connect(&ctx.link, &ZoneLink::packetsArrived, this,
            [this](const InboundPackets& packets) { m_dispatcher.OnPackets(packets); });
}

bool ZoneClient::ConnectZone(const Text& zoneConnectionText) {
    return m_session.ConnectZone(zoneConnectionText);
}

bool ZoneClient::ConnectBuiltInZone() {
    return ConnectZone(BuiltInZoneConnectionText(m_session.Settings().zoneHost));
}

bool ZoneClient::TryConnectBuiltInZone() {
    return m_session.TryConnectZone(BuiltInZoneConnectionText(m_session.Settings().zoneHost));
}

} // namespace xy
