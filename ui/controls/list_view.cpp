#include "list_view.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace xy::ui {

ListView::ListView(const QList<QPair<QString, int>>& columns, QWidget* parent)
    : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);

    QStringList labels;
    for (const auto& column : columns)
        labels.append(column.first);
    setColumnCount(static_cast<int>(columns.size()));
    setHeaderLabels(labels);
    for (int i = 0; i < columns.size(); ++i) {
        const int width = columns.at(i).second;
        if (width > 0) {
            setColumnWidth(i, width);
        } else {
            setColumnWidth(i, 0);
            setColumnHidden(i, true);
        }
    }

    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { Q_EMIT rowDoubleClicked(indexOfTopLevelItem(item)); });
}

int ListView::AddRow(const QStringList& cells) {
    auto* item = new QTreeWidgetItem(this);
    for (int i = 0; i < columnCount() && i < cells.size(); ++i)
        item->setText(i, cells.at(i));
    return indexOfTopLevelItem(item);
}

void ListView::SetCell(int row, int column, const QString& text) {
    if (auto* item = topLevelItem(row); item && column >= 0 && column < columnCount())
        item->setText(column, text);
}

QString ListView::Cell(int row, int column) const {
    const auto* item = topLevelItem(row);
    return item && column >= 0 && column < columnCount() ? item->text(column) : QString();
}

int ListView::RowCount() const {
    return topLevelItemCount();
}

void ListView::RemoveRow(int row) {
    delete takeTopLevelItem(row);
}

void ListView::ClearRows() {
    clear();
}

int ListView::SelectedRow() const {
    const auto items = selectedItems();
    return items.isEmpty() ? -1 : indexOfTopLevelItem(items.first());
}

void ListView::SelectRow(int row) {
    if (auto* item = topLevelItem(row))
        setCurrentItem(item);
    else
        clearSelection();
}

void ListView::mousePressEvent(QMouseEvent* event) {
    QTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::RightButton)
        Q_EMIT rightButtonPressed(event->globalPosition().toPoint());
}

} // namespace xy::ui
