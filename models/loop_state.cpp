/*
 * Swaps the phase atomically and signals only when the old one differed.
 */
#include "loop_state.h"

namespace xy {

LoopState::LoopState(QObject* parent) : QObject(parent) {}

void LoopState::Set(Phase phase) {
    if (m_phase.exchange(phase) != phase)
        Q_EMIT changed(phase);
}

} // namespace xy
