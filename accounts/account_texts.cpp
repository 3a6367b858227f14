#include "account_texts.h"

#include "control/channel_owner.h"
#include "util/duration_text.h"

#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace xy::accounts {

namespace {
const QString kNone = u"—"_s;
}

QString PhaseText(const QString& phase) {
    if (phase == u"signing-in")
        return u"登录中"_s;
    if (phase == u"logged-in")
        return u"已登录"_s;
    if (phase == u"connection-lost")
        return u"连接断开"_s;
    if (phase == u"reconnecting")
        return u"重新连接中"_s;
    if (phase == u"waiting-for-game")
        return u"等待游戏开放"_s;
    if (phase == u"ending")
        return u"正在退出"_s;
    return phase;
}

QString LoopText(const QString& loop) {
    if (loop.isEmpty() || loop == u"none")
        return kNone;
    if (loop == u"wild")
        return u"刷野"_s;
    if (loop == u"credit")
        return u"刷学分"_s;
    // The temple methods as the fast levelling window lists them.
    static const QString kTemples[] = {u"火焰喷发-英雄神殿"_s, u"烈焰冲锋-万神殿"_s,
                                       u"单瓦双暴-万神殿1"_s, u"单瓦双暴-万神殿2"_s};
    for (int i = 0; i < 4; ++i) {
        if (loop == u"temple-"_s + QString::number(i))
            return kTemples[i];
    }
    return loop;
}

QString PlanText(const QJsonValue& plan) {
    if (!plan.isObject())
        return kNone;
    const QJsonObject object = plan.toObject();
    const QString state = object.value("state"_L1).toString();
    QString word = state;
    if (state == u"waiting")
        word = u"等待"_s;
    else if (state == u"running")
        word = u"进行中"_s;
    else if (state == u"done")
        word = u"已完成"_s;
    else if (state == u"failed")
        word = u"失败"_s;
    else if (state == u"paused")
        word = u"已暂停"_s;
    if (object.value("of"_L1).toInt() <= 0)
        return u"计划文件有误"_s;
    return u"第 %1/%2 项 %3"_s.arg(object.value("task"_L1).toInt())
        .arg(object.value("of"_L1).toInt())
        .arg(word);
}

QString DurationText(std::optional<qint64> seconds) {
    if (!seconds || *seconds < 0)
        return kNone;
    return xy::DurationText(*seconds);
}

QString RateText(std::optional<double> perHour) {
    if (!perHour || !std::isfinite(*perHour))
        return kNone;
    return QString::number(std::llround(*perHour));
}

QString OwnerText(const QString& owner) {
    if (owner.startsWith(u"user "_s))
        return u"用户 "_s + owner.mid(5);
    if (owner == QStringView(control::kSymbolicLink))
        return u"一个符号链接"_s;
    return u"其他用户"_s;
}

} // namespace xy::accounts
