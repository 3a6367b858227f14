#include "zone_session.h"

#include "util/delay.h"
#include "util/exit_codes.h"
#include "util/gbk.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace xy {

ZoneSession::ZoneSession(ZoneLink& link, PacketSender& sender, const SessionValues& session,
                         StatusLog& log, ShellActions& shell, ZoneSettings settings,
                         QObject* parent)
    : QObject(parent), m_link(link), m_sender(sender), m_session(session), m_log(log),
      m_shell(shell), m_settings(std::move(settings)) {
    // The link reports only losses it did not cause: a connection dropped to make a new one is
    // none.
    connect(&m_link, &ZoneLink::lost, this, &ZoneSession::OnZoneDisconnected);
}

bool ZoneSession::ConnectZone(const Text& zoneConnectionText) {
    if (!TryConnectZone(zoneConnectionText)) {
        m_shell.ShowMessage(ConnectFailedMessage(zoneConnectionText), QStringLiteral("提示"));
        m_shell.EndProgram(ExitNoConnection);
        return false;
    }
    return true;
}

QString ZoneSession::ConnectFailedMessage(const Text& zoneConnectionText) const {
    const QString host =
        QString::fromStdString(ParseZoneConnectionText(zoneConnectionText).zoneHost);
    const QString failed = QStringLiteral("与服务器连接失败");
    if (host.isEmpty())
        return failed + QStringLiteral("\n没有设置游戏服务器：请在 config.ini 中填写 zone_host。");
    // The built-in zone is the zone_host setting's; another comes from alternate_zones.
    const QString setting = host == QString::fromStdString(m_settings.zoneHost)
                                ? QStringLiteral("zone_host")
                                : QStringLiteral("alternate_zones");
    return failed +
           QStringLiteral("\n连接 %1:%2 失败，请检查网络和 config.ini 的 %3 与 zone_port。")
               .arg(host)
               .arg(m_settings.zonePort)
               .arg(setting);
}

bool ZoneSession::TryConnectZone(const Text& zoneConnectionText) {
    const ZoneConnection zone = ParseZoneConnectionText(zoneConnectionText);
    if (!OpenConnection(zone.zoneHost))
        return false;
    Delay(100);
    m_sender.SendPacketText(GatewayPrefaceText(zone.zoneField, m_settings.zoneDomain));
    Delay(100);
    const LoginValues values = m_session.Values();
    // Holds the login key: goes to the socket and nowhere else.
    m_sender.SendPacketText(
        ZoneLoginPacketText(values.sessionPrefix, zone.zoneLoginField, values.loginKey));
    return true;
}

void ZoneSession::OnZoneDisconnected() {
    m_log.AppendLog(GBK("与服务器断开连接"));
    Q_EMIT connectionLost();
}

bool ZoneSession::OpenConnection(const Text& host) {
    if (host.empty())
        return false;
    // Waits in a local event loop, like every other pause of the window thread, so that the
    // windows stay alive while the network answers.
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    bool connected = false;
    const QPointer<ZoneSession> alive(this);
    connect(&m_link, &ZoneLink::connectFinished, &loop, [&](bool ok) {
        connected = ok;
        loop.quit();
    });
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    m_link.ConnectToHost(QString::fromStdString(host), m_settings.zonePort);
    const std::uint64_t generation = m_link.Generation();
    timeout.start(m_settings.connectTimeoutMs);
    loop.exec();
    if (alive.isNull())
        return false;
    // A connection asked for while this one was waited for is not this one's to drop.
    if (!connected && m_link.Generation() == generation)
        m_link.Abort();
    return connected;
}

} // namespace xy
