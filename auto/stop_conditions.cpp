#include "stop_conditions.h"

#include "util/time_of_day.h"

namespace xy {

std::optional<QString> MetStopCondition(const StopConditions& conditions,
                                        const LoopProgress& progress) {
    if (conditions.level > 0 && progress.firstPetLevel >= conditions.level)
        return QStringLiteral("第一只宠物已达到 %1 级，停止").arg(conditions.level);
    if (conditions.runs > 0 && progress.runs >= conditions.runs)
        return QStringLiteral("已完成 %1 次，停止").arg(conditions.runs);
    using Hours = std::chrono::duration<double, std::ratio<3600>>;
    if (conditions.hours > 0 && Hours(progress.running).count() >= conditions.hours) {
        // Less than an hour reads in whole minutes (a plan's minutes:N).
        const double minutes = conditions.hours * 60;
        if (conditions.hours < 1 && minutes == static_cast<int>(minutes))
            return QStringLiteral("已运行 %1 分钟，停止").arg(static_cast<int>(minutes));
        return QStringLiteral("已运行 %1 小时，停止").arg(conditions.hours);
    }
    if (conditions.until.isValid() && progress.now >= conditions.until)
        return QStringLiteral("已到 %1，停止").arg(TimeOfDayText(conditions.until.time()));
    if (conditions.at && progress.started.isValid() &&
        progress.now >= TimeOfDayAfter(progress.started, *conditions.at))
        return QStringLiteral("已到 %1，停止").arg(TimeOfDayText(conditions.at));
    return std::nullopt;
}

} // namespace xy
