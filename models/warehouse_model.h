#pragma once

// The stored pets of the warehouse as the server last listed them, and the pet the player has
// selected. The list view shows these rows and highlights the selected pet; the actions take the
// selected pet from here, never from the view. Window thread only.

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
    // The selected pet's row, or nothing without a selection.
    std::optional<StoredPetRow> Selected() const;
    // The selected pet's first identifier (识别码); empty without a selection.
    const Text& SelectedFirstId() const { return m_selectedFirstId; }
    // The row that shows the selected pet, or −1.
    int SelectedIndex() const;

    // A new list replaces all rows; the selected pet stays selected while the list holds it.
    void SetRows(std::vector<StoredPetRow> rows);
    // The player's selection, by the pet's first identifier; one that no row has selects nothing.
    void Select(const Text& firstId);
    // Removes the pet with this first identifier; false when no row has it. A removed pet is no
    // longer selected, and no other pet is selected in its place.
    bool RemoveByFirstId(const Text& firstId);

Q_SIGNALS:
    void rowsReplaced();
    void rowRemoved(int index);
    void selectionChanged();

private:
    std::vector<StoredPetRow>::const_iterator Find(const Text& firstId) const;
    void SetSelection(Text firstId);

    std::vector<StoredPetRow> m_rows;
    // The selection is the pet, not its row: rows move when one above them goes or a new list
    // comes, and an action must take the pet the player chose.
    Text m_selectedFirstId;
};

} // namespace xy
