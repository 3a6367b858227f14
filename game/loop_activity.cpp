/*
 * Keeps the running loops in starting order, so when the newest stops the caption falls back to
 * the one before it.
 */
#include "loop_activity.h"

#include <algorithm>

namespace xy {

QString LoopActivity::IdleCaption() {
    return QStringLiteral("等待用户操作....");
}

void LoopActivity::Running(ActivityLoop loop, const QString& caption) {
    // Removing the old entry first keeps one per loop.
    Stopped(loop);
    m_running.emplace_back(loop, caption);
}

void LoopActivity::Stopped(ActivityLoop loop) {
    std::erase_if(m_running, [loop](const auto& running) { return running.first == loop; });
}

QString LoopActivity::Caption() const {
    return m_running.empty() ? IdleCaption() : m_running.back().second;
}

} // namespace xy
