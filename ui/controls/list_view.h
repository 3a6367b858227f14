#pragma once

// The list view in report mode: rows of cells under a header of columns. A column of
// width 0 is hidden but holds its cells like any other (the codes behind the visible names).

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

namespace xy::ui {

class ListView : public QTreeWidget {
    Q_OBJECT
public:
    // (header text, width) per column.
    explicit ListView(const QList<QPair<QString, int>>& columns, QWidget* parent = nullptr);

    // Appends a row; missing cells are empty. Returns the row index.
    int AddRow(const QStringList& cells);
    void SetCell(int row, int column, const QString& text);
    QString Cell(int row, int column) const;
    int RowCount() const;
    // Removes the row; the rows below it move up.
    void RemoveRow(int row);
    void ClearRows();
    // The selected row, or −1 when none is selected.
    int SelectedRow() const;
    void SelectRow(int row);

Q_SIGNALS:
    void rowDoubleClicked(int row);
    // The right mouse button pressed over the list, at this screen position.
    void rightButtonPressed(QPoint globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace xy::ui
