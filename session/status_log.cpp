#include "status_log.h"

#include "util/gbk.h"

#include <QThread>

namespace xy {

Text TrimStatusLog(Text content) {
    if (content.size() <= kStatusLogLimit)
        return content;
    const std::size_t cut = content.size() - kStatusLogKeep;
    // Two-byte characters can only be told apart by walking from the start: a trail byte may
    // look like a lead byte or like ASCII.
    std::size_t boundary = 0;
    // Stops at cut or one byte past it. With 2300 bytes cut is 1300; a two-byte character starting
    // at 1299 moves the boundary to 1301, which keeps 999 bytes.
    while (boundary < cut)
        boundary += static_cast<unsigned char>(content[boundary]) >= 0x80 ? 2 : 1;
    if (boundary >= content.size())
        return {};
    return content.substr(boundary);
}

const Text& SeparatorLine() {
    static const Text line = [] {
        Text text;
        for (int i = 0; i < 34; ++i)
            text += GBK("噗");
        return text;
    }();
    return line;
}

StatusLog::StatusLog(QObject* parent) : QObject(parent) {}

void StatusLog::SetSink(LogSink* sink) {
    m_sink = sink;
}

void StatusLog::AppendLog(std::string_view text) {
    if (QThread::currentThread() == thread()) {
        Write(Text(text));
        return;
    }
    // The closure owns a copy because the caller's view may be gone when the event loop runs it.
    QMetaObject::invokeMethod(
        this, [this, line = Text(text)] { Write(line); }, Qt::QueuedConnection);
}

void StatusLog::ShowActivity(const QString& text) {
    if (m_activity == text)
        return;
    m_activity = text;
    Q_EMIT activityChanged(text);
}

void StatusLog::LoopRunning(ActivityLoop loop, const QString& caption) {
    m_loops.Running(loop, caption);
    ShowRunningLoops();
}

void StatusLog::LoopStopped(ActivityLoop loop) {
    m_loops.Stopped(loop);
    ShowRunningLoops(); // another loop may still run
}

void StatusLog::ShowRunningLoops() {
    ShowActivity(m_loops.Caption());
}

void StatusLog::AppendSeparator() {
    AppendLog(SeparatorLine());
}

void StatusLog::Write(const Text& text) {
    m_content = TrimStatusLog(ConcatTexts(m_content, GBK("·"), text, "\r\n\r\n"));
    if (m_sink != nullptr)
        m_sink->ShowStatusLog(QStringFromGbk(m_content));
    Q_EMIT lineWritten(text);
}

} // namespace xy
