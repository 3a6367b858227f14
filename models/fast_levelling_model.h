#pragma once

// The temple methods ("急速刷级[选择]"): the method the player has chosen in the window and the
// loop's phase. The window thread writes it; the start click takes the method from it.
//
//   FastLevellingModel fast;
//   fast.ChooseMethod(1);
//   LoopRunner runner(ctx, &fast.Loop());  // the runner sets the loop's state

#include "models/loop_state.h"

#include <QObject>

#include <atomic>

namespace xy {

class FastLevellingModel : public QObject {
    Q_OBJECT
public:
    explicit FastLevellingModel(QObject* parent = nullptr);

    // Window thread. Opening the view chooses its blank last item again; closing it leaves no
    // choice (-1). Emits methodChosen() on a change.
    void SetViewOpen(bool open, int blankIndex);
    void ChooseMethod(int index);

    // Any thread.
    bool ViewOpen() const { return m_viewOpen.load(); }
    int Method() const { return m_method.load(); }

    LoopState& Loop() { return m_loop; }
    const LoopState& Loop() const { return m_loop; }

Q_SIGNALS:
    void methodChosen(int index);

private:
    std::atomic<bool> m_viewOpen{false};
    std::atomic<int> m_method{-1};
    LoopState m_loop;
};

} // namespace xy
