/*
 * Formats seconds as hours and minutes; 90000 gives 25 hours, never days.
 */
#include "duration_text.h"

namespace xy {

QString DurationText(std::int64_t seconds) {
    const std::int64_t minutes = seconds / 60;
    return QStringLiteral("%1 小时 %2 分").arg(minutes / 60).arg(minutes % 60);
}

} // namespace xy
