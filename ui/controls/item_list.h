#pragma once

// The item list (an outlook-style bar): a fixed number of text slots,
// each of which may be empty, and one current slot. The last slot is blank by design and is the
// current slot when the window opens; it stands for "no choice".

#include <QListWidget>
#include <QMutex>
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

    // Setting a slot outside 0 … SlotCount() − 1 has no effect. Window thread only.
    void SetSlotText(int index, const QString& text);
    void SetCurrentSlot(int index);

    // Reads from a copy kept under a lock, so the automation workers may read them from any
    // thread. Outside the slots the text is empty.
    QString SlotText(int index) const;
    int CurrentSlot() const;
    QString CurrentText() const;
    QStringList SlotTexts() const;

Q_SIGNALS:
    // A click on a slot, empty or not, with its 0-based index.
    void slotClicked(int index);

private:
    void UpdateMirror();

    int m_slotCount = 0;
    QMetaObject::Connection m_currentChanged;
    mutable QMutex m_mirrorMutex;
    QStringList m_mirrorTexts;
    int m_mirrorCurrent = -1;
};

} // namespace xy::ui
