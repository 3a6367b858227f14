#include "watchdog_notice.h"

#include "control/status_words.h"

using namespace Qt::StringLiterals;

namespace xy::control {

QString ServiceStatusText(const Status& status, const HealthVerdict& verdict) {
    const QString battles = u"战斗 %1 场"_s.arg(status.battles);
    QString text;
    if (verdict.health == Health::Stalled)
        text = u"停滞：%1已 %2没有进展，%3"_s.arg(LoopText(status.loop), SpanText(verdict.quietSec),
                                                  battles);
    else
        text = u"%1，%2，%3"_s.arg(PhaseText(status.phase), LoopText(status.loop), battles);
    // One line: a notice is "NAME=value" lines, and nothing the client reports may add one.
    text.replace(u'\n', u' ').replace(u'\r', u' ');
    return text;
}

QByteArray WatchdogNotice(const Status& status, const HealthVerdict& verdict, bool& ready) {
    QByteArray notice;
    // Waiting for the game or for a sign-in file is a state the client has told: it is up.
    if (!ready && (status.phase == "logged-in"_L1 || status.phase == "waiting-for-game"_L1 ||
                   status.phase == "sign-in-needed"_L1)) {
        ready = true;
        notice += "READY=1\n";
    }
    if (verdict.health == Health::Healthy)
        notice += "WATCHDOG=1\n";
    notice += "STATUS=" + ServiceStatusText(status, verdict).toUtf8();
    return notice;
}

} // namespace xy::control
