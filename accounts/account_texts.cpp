/*
 * Puts control replies and row figures into the words shown to the user. The functions keep no
 * state, and a plan, duration or rate that is missing becomes a dash rather than a zero.
 */
#include "account_texts.h"

#include "control/status_words.h"
#include "util/duration_text.h"

#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace xy::accounts {

bool ReplyAccepted(const control::Reply& reply) {
    // toBool gives false for a missing or non-boolean ok, so such an answer counts as refused.
    return reply.outcome == control::Reply::Outcome::Answered &&
           reply.answer.value(u"ok"_s).toBool();
}

QString ReplyReason(const control::Reply& reply) {
    switch (reply.outcome) {
    case control::Reply::Outcome::Answered:
        return ReasonText(reply.answer.value(u"error"_s).toString());
    case control::Reply::Outcome::NoClient:
        return u"客户端未运行"_s;
    case control::Reply::Outcome::NotAFolder:
        return u"不是文件夹"_s;
    case control::Reply::Outcome::Forbidden:
        return u"无权访问：控制通道属于"_s + OwnerText(reply.owner);
    case control::Reply::Outcome::Failed:
        break;
    }
    return u"客户端无应答"_s;
}

namespace {
const QString kNone = u"—"_s;
}

QString PlanText(const QJsonValue& plan) {
    if (!plan.isObject())
        return kNone;
    const QJsonObject object = plan.toObject();
    const QString word = control::PlanStateText(object.value("state"_L1).toString());
    // toInt gives 0 when "of" is missing or not a number, so a plan object without a usable total
    // ends here and never shows as "2/0".
    if (object.value("of"_L1).toInt() <= 0)
        return u"计划文件有误"_s;
    return u"第 %1/%2 项 %3"_s.arg(object.value("task"_L1).toInt())
        .arg(object.value("of"_L1).toInt())
        .arg(word);
}

QString DurationText(std::optional<qint64> seconds) {
    if (!seconds || *seconds < 0)
        return kNone;
    // The xy:: is needed: unqualified, the name would find this very function, and the number
    // would convert to an optional and recurse without end.
    return xy::DurationText(*seconds);
}

QString RateText(std::optional<double> perHour) {
    // llround has no meaningful result for infinity or NaN, so these are caught first; 41.5
    // becomes 42.
    if (!perHour || !std::isfinite(*perHour))
        return kNone;
    return QString::number(std::llround(*perHour));
}

} // namespace xy::accounts
