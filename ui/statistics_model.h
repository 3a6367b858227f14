#pragma once

// The statistics as a table model: one row per figure, the columns 项目, 本次 and 今天.

#include "stats/figure_rows.h"

#include <QAbstractTableModel>

namespace xy::ui {

class StatisticsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the figures; the rows stay the same, so a view keeps its place.
    void SetSummary(const stats::StatsSummary& summary);
    const stats::StatsSummary& Summary() const { return m_summary; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    stats::StatsSummary m_summary;
    std::vector<stats::FigureRow> m_rows = stats::FigureRows({});
};

} // namespace xy::ui
