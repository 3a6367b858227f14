#include "status_words.h"

using namespace Qt::StringLiterals;

namespace xy::control {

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
        return u"—"_s;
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

QString SpanText(qint64 seconds) {
    if (seconds < 60)
        return u"%1 秒"_s.arg(seconds);
    if (seconds < 3600)
        return u"%1 分 %2 秒"_s.arg(seconds / 60).arg(seconds % 60);
    return u"%1 小时 %2 分"_s.arg(seconds / 3600).arg(seconds / 60 % 60);
}

} // namespace xy::control
