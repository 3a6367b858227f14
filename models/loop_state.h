#pragma once

// Whether a loop runs: idle, running, or stopping (the player has asked it to stop and the run in
// progress plays to its end). The loop's model holds it and the loop's runner (LoopRunner) sets
// it, on the window thread; views follow its signal and write their captions from it, and any
// thread may read it.

#include <QObject>

#include <atomic>

namespace xy {

class LoopState : public QObject {
    Q_OBJECT
public:
    enum class Phase { Idle, Running, Stopping };
    Q_ENUM(Phase)

    explicit LoopState(QObject* parent = nullptr);

    // Window thread; emits changed() when the phase is a new one.
    void Set(Phase phase);

    // Any thread.
    Phase Current() const { return m_phase.load(); }
    bool IsIdle() const { return Current() == Phase::Idle; }
    bool IsRunning() const { return Current() == Phase::Running; }

Q_SIGNALS:
    void changed(xy::LoopState::Phase phase);

private:
    std::atomic<Phase> m_phase{Phase::Idle};
};

} // namespace xy
