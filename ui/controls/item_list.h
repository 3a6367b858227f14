#pragma once

// The item list (an outlook-style bar): a fixed number of text slots,
// each of which may be empty, and one current slot. The last slot is blank by design and is the
// current slot when the window opens; it stands for "no choice". Window thread only: workers
// read the feature's model, never the list.

#include <QListWidget>
#include <QStringList>

namespace xy::ui {

class ItemList : public QListWidget {
    Q_OBJECT
public:
    // slotTexts.size() slots with these texts; the last slot becomes the current one.
    explicit ItemList(const QStringList& slotTexts, QWidget* parent = nullptr);
    // slotCount empty slots; the last one is current.
    explicit ItemList(int slotCount, QWidget* parent = nullptr);
    ~ItemList() override;

    int SlotCount() const { return m_slotCount; }

    // Setting a slot outside 0 … SlotCount() − 1 has no effect.
    void SetSlotText(int index, const QString& text);
    // The last slot is current without a highlight: it stands for no choice. A blank slot is
    // never highlighted.
    void SetCurrentSlot(int index);
    // The texts of the first slots, one each; slots beyond the list keep theirs.
    void ShowSlotTexts(const QStringList& texts);

    // Outside the slots the text is empty.
    QString SlotText(int index) const;
    int CurrentSlot() const;
    QString CurrentText() const;
    QStringList SlotTexts() const;

Q_SIGNALS:
    // A click on a slot, empty or not, with its 0-based index.
    void slotClicked(int index);
    // The current slot has changed (a click, the keys, or SetCurrentSlot).
    void currentSlotChanged(int index);

private:
    void ShowNoChoice();

    int m_slotCount = 0;
    QMetaObject::Connection m_currentChanged;
};

} // namespace xy::ui
