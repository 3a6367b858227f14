#include "account_texts.h"

#include "control/channel_owner.h"
#include "control/status_words.h"
#include "util/duration_text.h"

#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace xy::accounts {

namespace {
const QString kNone = u"—"_s;
}

QString PhaseText(const QString& phase) {
    return control::PhaseText(phase);
}

QString LoopText(const QString& loop) {
    return control::LoopText(loop);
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
