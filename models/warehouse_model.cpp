/*
 * Holds the listed rows and the selected pet's identifier, and looks the row up anew on every
 * query. Changes finish before signals go out, and the row signal precedes selectionChanged(),
 * which follows only if the selection changed.
 */
#include "warehouse_model.h"

#include <algorithm>

namespace xy {

WarehouseModel::WarehouseModel(QObject* parent) : QObject(parent) {}

std::vector<StoredPetRow>::const_iterator WarehouseModel::Find(const Text& firstId) const {
    // An empty identifier stands for no selection, so it must not match a row whose own identifier
    // is empty.
    if (firstId.empty())
        return m_rows.end();
    return std::find_if(m_rows.begin(), m_rows.end(),
                        [&](const StoredPetRow& row) { return row.firstId == firstId; });
}

std::optional<StoredPetRow> WarehouseModel::Selected() const {
    const auto it = Find(m_selectedFirstId);
    if (it == m_rows.end())
        return std::nullopt;
    return *it;
}

int WarehouseModel::SelectedIndex() const {
    const auto it = Find(m_selectedFirstId);
    return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin());
}

void WarehouseModel::SetRows(std::vector<StoredPetRow> rows) {
    m_rows = std::move(rows);
    // Searches the new rows, so this has to follow the move.
    const bool stillListed = Find(m_selectedFirstId) != m_rows.end();
    // The selection is settled before the views rebuild their rows, so that they highlight it.
    const bool selectionLost = !stillListed && !m_selectedFirstId.empty();
    if (selectionLost)
        m_selectedFirstId.clear();
    Q_EMIT rowsReplaced();
    if (selectionLost)
        Q_EMIT selectionChanged();
}

void WarehouseModel::Select(const Text& firstId) {
    // An unlisted identifier becomes the empty text, which clears the current selection.
    SetSelection(Find(firstId) != m_rows.end() ? firstId : Text());
}

// With rows A, B, C and C selected, removing A emits rowRemoved(0) alone; SelectedIndex() then
// gives 1 instead of 2.
bool WarehouseModel::RemoveByFirstId(const Text& firstId) {
    const auto it = Find(firstId);
    if (it == m_rows.end())
        return false;
    // Taken before erase(), which invalidates the iterator.
    const int index = static_cast<int>(it - m_rows.begin());
    m_rows.erase(it);
    const bool selectionLost = m_selectedFirstId == firstId;
    if (selectionLost)
        m_selectedFirstId.clear();
    Q_EMIT rowRemoved(index);
    if (selectionLost)
        Q_EMIT selectionChanged();
    return true;
}

void WarehouseModel::SetSelection(Text firstId) {
    if (firstId == m_selectedFirstId)
        return;
    m_selectedFirstId = std::move(firstId);
    Q_EMIT selectionChanged();
}

} // namespace xy
