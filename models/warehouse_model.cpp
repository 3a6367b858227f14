#include "warehouse_model.h"

#include <algorithm>

namespace xy {

WarehouseModel::WarehouseModel(QObject* parent) : QObject(parent) {}

std::optional<StoredPetRow> WarehouseModel::Selected() const {
    if (m_selected < 0 || static_cast<std::size_t>(m_selected) >= m_rows.size())
        return std::nullopt;
    return m_rows[static_cast<std::size_t>(m_selected)];
}

void WarehouseModel::SetRows(std::vector<StoredPetRow> rows) {
    m_rows = std::move(rows);
    m_selected = -1;
    Q_EMIT rowsReplaced();
}

void WarehouseModel::Select(int index) {
    m_selected = index >= 0 && static_cast<std::size_t>(index) < m_rows.size() ? index : -1;
}

bool WarehouseModel::RemoveByFirstId(const Text& firstId) {
    const auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                 [&](const StoredPetRow& row) { return row.firstId == firstId; });
    if (it == m_rows.end())
        return false;
    const int index = static_cast<int>(it - m_rows.begin());
    m_rows.erase(it);
    // The rows after it move up by one; the removed one is no longer selected.
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
    Q_EMIT rowRemoved(index);
    return true;
}

} // namespace xy
