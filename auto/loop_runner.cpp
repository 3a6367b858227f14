#include "loop_runner.h"

namespace xy {

RunControl::RunControl(RunContext& ctx, std::stop_token stop, const LoopRunner& runner)
    : ScriptPlayer(ctx, std::move(stop)), m_runner(runner) {}

bool RunControl::Running() const {
    return m_runner.Running();
}

LoopRunner::LoopRunner(RunContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {}

LoopRunner::~LoopRunner() {
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
}

void LoopRunner::Start(Loop loop) {
    {
        std::lock_guard lock(m_mutex);
        m_loop = std::make_shared<const Loop>(std::move(loop));
        m_running = true;
        if (m_active)
            return; // the worker finishing its run goes on with this loop
        m_active = true;
    }
    // A worker that has ended its loop only has to return: joining it does not wait for a run.
    if (m_worker.joinable())
        m_worker.join();
    m_worker = std::jthread([this](std::stop_token stop) { Work(std::move(stop)); });
}

void LoopRunner::RequestStop() {
    std::lock_guard lock(m_mutex);
    m_running = false;
}

bool LoopRunner::Running() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

bool LoopRunner::Active() const {
    std::lock_guard lock(m_mutex);
    return m_active;
}

void LoopRunner::Work(std::stop_token stop) {
    RunControl control(m_ctx, stop, *this);
    for (;;) {
        std::shared_ptr<const Loop> loop;
        {
            std::lock_guard lock(m_mutex);
            loop = m_loop;
        }
        const bool goOn = loop->run(control);
        if (stop.stop_requested())
            return;
        {
            std::lock_guard lock(m_mutex);
            if (!goOn || !m_running) {
                m_running = false;
                m_active = false;
                break;
            }
            // A Start during the run may have handed over a new loop: its pause between runs
            // applies from now on.
            loop = m_loop;
        }
        if (loop->betweenRuns && !loop->betweenRuns(control))
            return;
    }
    // Dropped by Qt when the runner is gone; the runner joins this thread before that.
    QMetaObject::invokeMethod(this, &LoopRunner::OnWorkerEnded, Qt::QueuedConnection);
}

void LoopRunner::OnWorkerEnded() {
    std::shared_ptr<const Loop> loop;
    {
        std::lock_guard lock(m_mutex);
        // A start after the worker had ended its loop has begun a new one: nothing to tidy.
        if (m_active)
            return;
        loop = m_loop;
    }
    if (loop && loop->stopped)
        loop->stopped();
    Q_EMIT loopStopped();
}

} // namespace xy
