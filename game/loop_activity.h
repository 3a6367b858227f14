#pragma once

// The loops that run, with their captions: each loop gives its caption while it runs, and the one
// started last among those still running is the caption; with none running, "等待用户操作....".
// The status log keeps the client's one record of it (StatusLog::LoopRunning).

#include <QString>

#include <utility>
#include <vector>

namespace xy {

enum class ActivityLoop { Wild, Temple, Credit };

class LoopActivity {
public:
    static QString IdleCaption();

    // The loop runs (again) and says this; it counts as the newest.
    void Running(ActivityLoop loop, const QString& caption);
    void Stopped(ActivityLoop loop);
    QString Caption() const;

private:
    std::vector<std::pair<ActivityLoop, QString>> m_running; // in the order they started
};

} // namespace xy
