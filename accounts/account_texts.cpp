#include "account_texts.h"

#include "control/status_words.h"
#include "util/duration_text.h"

#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace xy::accounts {

namespace {
const QString kNone = u"—"_s;
}

QString PlanText(const QJsonValue& plan) {
    if (!plan.isObject())
        return kNone;
    const QJsonObject object = plan.toObject();
    const QString word = control::PlanStateText(object.value("state"_L1).toString());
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

} // namespace xy::accounts
