#include "item_list.h"

#include <QMutexLocker>

#include <algorithm>

namespace xy::ui {
namespace {
constexpr int kSlotHeight = 18;
}

ItemList::ItemList(int slotCount, QWidget* parent)
    : ItemList(QStringList(std::max(slotCount, 1), QString()), parent) {}

ItemList::ItemList(const QStringList& slotTexts, QWidget* parent)
    : QListWidget(parent), m_slotCount(static_cast<int>(slotTexts.size())) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const QString& text : slotTexts) {
        auto* item = new QListWidgetItem(text, this);
        item->setSizeHint(QSize(0, kSlotHeight));
    }
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Q_EMIT slotClicked(row(item)); });
    m_currentChanged =
        connect(this, &QListWidget::currentRowChanged, this, [this] { UpdateMirror(); });
    setCurrentRow(m_slotCount - 1);
    UpdateMirror();
}

// The base class may still report row changes while it tears itself down, after the mirror is
// gone.
ItemList::~ItemList() {
    disconnect(m_currentChanged);
}

void ItemList::SetSlotText(int index, const QString& text) {
    if (index < 0 || index >= m_slotCount)
        return;
    item(index)->setText(text);
    UpdateMirror();
}

void ItemList::SetCurrentSlot(int index) {
    if (index < 0 || index >= m_slotCount)
        return;
    setCurrentRow(index);
    UpdateMirror();
}

QString ItemList::SlotText(int index) const {
    QMutexLocker lock(&m_mirrorMutex);
    return index >= 0 && index < m_mirrorTexts.size() ? m_mirrorTexts.at(index) : QString();
}

int ItemList::CurrentSlot() const {
    QMutexLocker lock(&m_mirrorMutex);
    return m_mirrorCurrent;
}

QString ItemList::CurrentText() const {
    QMutexLocker lock(&m_mirrorMutex);
    return m_mirrorCurrent >= 0 && m_mirrorCurrent < m_mirrorTexts.size()
               ? m_mirrorTexts.at(m_mirrorCurrent)
               : QString();
}

QStringList ItemList::SlotTexts() const {
    QMutexLocker lock(&m_mirrorMutex);
    return m_mirrorTexts;
}

void ItemList::UpdateMirror() {
    QStringList texts;
    texts.reserve(m_slotCount);
    for (int i = 0; i < count(); ++i)
        texts.append(item(i)->text());
    const int current = currentRow();
    QMutexLocker lock(&m_mirrorMutex);
    m_mirrorTexts = std::move(texts);
    m_mirrorCurrent = current;
}

} // namespace xy::ui
