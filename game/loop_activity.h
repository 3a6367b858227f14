#pragma once

// What the client is doing, as 标签3 and the notification icon's tip say it: each loop gives its
// caption while it runs, and the one started last among those still running is shown; with none
// running, "等待用户操作....". The loops' controllers keep it, on the window thread.
//
//   ctx.activity.Running(ActivityLoop::Wild, u"正在刷野中...."_s);
//   ctx.activity.Stopped(ActivityLoop::Wild);
//   main->ShowActivity(ctx.activity.Caption()); // what still runs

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
