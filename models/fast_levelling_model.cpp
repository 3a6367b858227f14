/*
 * Keeps the chosen method in an atomic and emits methodChosen() only when the index differs.
 */
#include "fast_levelling_model.h"

namespace xy {

FastLevellingModel::FastLevellingModel(QObject* parent) : QObject(parent) {}

void FastLevellingModel::SetViewOpen(bool open, int blankIndex) {
    m_viewOpen.store(open);
    // With blankIndex 4, opening chooses 4.
    ChooseMethod(open ? blankIndex : -1);
}

void FastLevellingModel::ChooseMethod(int index) {
    if (m_method.exchange(index) != index)
        Q_EMIT methodChosen(index);
}

} // namespace xy
