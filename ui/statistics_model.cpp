/*
 * Turns a statistics summary into table rows and serves them to a view as text. SetSummary stores
 * the summary and its rows and then signals the change; the view answers by calling data() again.
 */
#include "statistics_model.h"

namespace xy::ui {

void StatisticsModel::SetSummary(const stats::StatsSummary& summary) {
    m_summary = summary;
    std::vector<stats::FigureRow> rows = stats::FigureRows(summary);
    // dataChanged can only announce new contents of existing cells. A different number of rows
    // therefore needs a full reset, which also drops the view's selection and current cell.
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    m_rows = std::move(rows);
    // Without rows the last index would be row -1, which is invalid, so nothing is signalled.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int StatisticsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int StatisticsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant StatisticsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const stats::FigureRow& row = m_rows[static_cast<std::size_t>(index.row())];
    // The figures in columns 1 and 2 line up at the right; captions keep the default alignment.
    if (role == Qt::TextAlignmentRole && index.column() > 0)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return row.caption;
    case 1:
        return row.session;
    default:
        return row.today;
    }
}

QVariant StatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("项目");
    case 1:
        return QStringLiteral("本次");
    case 2:
        return QStringLiteral("今天");
    default:
        return {};
    }
}

} // namespace xy::ui
