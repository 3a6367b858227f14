#pragma once

// The stored pets of the warehouse as the server last listed them, and the row the player has
// selected. The list view shows these rows; the actions take the selected pet from here, never
// from the view. Window thread only.

#include "game/warehouse_packets.h"

#include <QObject>

#include <optional>
#include <vector>

namespace xy {

class WarehouseModel : public QObject {
    Q_OBJECT
public:
    explicit WarehouseModel(QObject* parent = nullptr);

    const std::vector<StoredPetRow>& Rows() const { return m_rows; }
    // The selected row, or nothing without a selection.
    std::optional<StoredPetRow> Selected() const;
    int SelectedIndex() const { return m_selected; }

    // A new list replaces all rows and clears the selection.
    void SetRows(std::vector<StoredPetRow> rows);
    // The player's selection; an index outside the rows selects nothing.
    void Select(int index);
    // Removes the pet with this first identifier (识别码); false when no row has it.
    bool RemoveByFirstId(const Text& firstId);

Q_SIGNALS:
    void rowsReplaced();
    void rowRemoved(int index);

private:
    std::vector<StoredPetRow> m_rows;
    int m_selected = -1;
};

} // namespace xy
