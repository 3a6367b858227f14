#pragma once

// The status log: the running report of everything the client does, shown in the main window's
// box 状态. Lines are "·" + text + "\r\n\r\n" in GBK; the log never holds more than 2000 bytes
// after a write. Beside it, the one line of what the client does now (当前状态), which whoever
// changes it writes here and whoever needs it reads here, never from a window's caption.

#include "game/loop_activity.h"
#include "util/text.h"

#include <QObject>
#include <QString>

#include <string_view>

namespace xy {

// Shows the log; the main window implements it with its box 状态. Called on the window thread.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void ShowStatusLog(const QString& content) = 0;
};

inline constexpr std::size_t kStatusLogLimit = 2000; // bytes
inline constexpr std::size_t kStatusLogKeep = 1000;  // bytes

// A log longer than 2000 bytes keeps its last 1000, moved forward to the next character boundary
// so that it never starts with the second byte of a two-byte character; any other log stays whole.
Text TrimStatusLog(Text content);

// The line of 34 "噗" that the button 设置 appends as a separator (GBK).
const Text& SeparatorLine();

// Lives on the window thread (the thread that creates it).
class StatusLog : public QObject {
    Q_OBJECT
public:
    explicit StatusLog(QObject* parent = nullptr);

    // The sink must outlive this log or be replaced first; null shows nothing.
    void SetSink(LogSink* sink);

    // Appends one line of GBK text. Safe from any thread: a worker's line is written on the window
    // thread, in the order the lines were appended from that worker.
    void AppendLog(std::string_view text);
    void AppendSeparator();

    // The whole log in GBK. Window thread only.
    Text Content() const { return m_content; }

    // What the client does now ("等待用户操作....", "急速刷级中.." …). Window thread only;
    // emits activityChanged() on a change.
    void ShowActivity(const QString& text);
    const QString& Activity() const { return m_activity; }

    // What runs: a loop says its caption while it runs, and 当前状态 shows the one started last
    // among those still running ("等待用户操作...." with none). Window thread only.
    void LoopRunning(ActivityLoop loop, const QString& caption);
    void LoopStopped(ActivityLoop loop);
    // 当前状态 says again what the running loops say, after a caption of the plan's.
    void ShowRunningLoops();

Q_SIGNALS:
    // One line (GBK, without its mark and line end) has been written to the log.
    void lineWritten(const xy::Text& line);
    void activityChanged(const QString& text);

private:
    void Write(const Text& text);

    LogSink* m_sink = nullptr;
    Text m_content;
    LoopActivity m_loops;
    QString m_activity = LoopActivity::IdleCaption();
};

} // namespace xy
