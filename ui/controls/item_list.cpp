#include "item_list.h"

#include <QStyledItemDelegate>

#include <algorithm>

namespace xy::ui {
namespace {
constexpr int kSlotHeight = 18;

// A blank slot is never drawn as chosen: a highlighted empty row reads as a choice that is not
// there.
class SlotDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->text.isEmpty())
            option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    }
};
} // namespace

// A count below 1 is raised to 1, so this constructor always leaves a last slot to select.
ItemList::ItemList(int slotCount, QWidget* parent)
    : ItemList(QStringList(std::max(slotCount, 1), QString()), parent) {}

ItemList::ItemList(const QStringList& slotTexts, QWidget* parent)
    : QListWidget(parent), m_slotCount(static_cast<int>(slotTexts.size())) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new SlotDelegate(this));
    for (const QString& text : slotTexts) {
        auto* item = new QListWidgetItem(text, this);
        item->setSizeHint(QSize(0, kSlotHeight));
    }
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Q_EMIT slotClicked(row(item)); });
    ShowNoChoice();
    m_currentChanged = connect(this, &QListWidget::currentRowChanged, this,
                               [this](int row) { Q_EMIT currentSlotChanged(row); });
}

// The base class may still report row changes while it tears itself down.
ItemList::~ItemList() {
    disconnect(m_currentChanged);
}

void ItemList::SetSlotText(int index, const QString& text) {
    if (index < 0 || index >= m_slotCount)
        return;
    item(index)->setText(text);
}

void ItemList::SetCurrentSlot(int index) {
    if (index < 0 || index >= m_slotCount)
        return;
    if (index == m_slotCount - 1)
        ShowNoChoice();
    else
        setCurrentRow(index);
}

// The last slot stands for no choice: it becomes the current one without being highlighted,
// whatever text it holds.
void ItemList::ShowNoChoice() {
    clearSelection();
    selectionModel()->setCurrentIndex(model()->index(m_slotCount - 1, 0),
                                      QItemSelectionModel::NoUpdate);
}

void ItemList::ShowSlotTexts(const QStringList& texts) {
    // Texts beyond the last slot are ignored: 12 texts for 10 slots fill 10. Slots whose text is
    // already right are not set again, which avoids needless change signals.
    const int shown = std::min(m_slotCount, static_cast<int>(texts.size()));
    for (int index = 0; index < shown; ++index)
        if (item(index)->text() != texts.at(index))
            item(index)->setText(texts.at(index));
}

QString ItemList::SlotText(int index) const {
    return index >= 0 && index < m_slotCount ? item(index)->text() : QString();
}

int ItemList::CurrentSlot() const {
    return currentRow();
}

QString ItemList::CurrentText() const {
    // With no current row the index is -1, for which SlotText() returns an empty string.
    return SlotText(currentRow());
}

QStringList ItemList::SlotTexts() const {
    QStringList texts;
    texts.reserve(m_slotCount);
    for (int i = 0; i < m_slotCount; ++i)
        texts.append(item(i)->text());
    return texts;
}

} // namespace xy::ui
