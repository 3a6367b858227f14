#pragma once

// The statistics as rows of text, the way the window's table and the CSV export show them:
// a caption, then this session's value and today's.

#include "stats/stats_summary.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace xy::stats {

struct FigureRow {
    QString caption;
    QString session;
    QString today;
};

std::vector<FigureRow> FigureRows(const StatsSummary& summary);

// "项目,本次,今天" and one line per row, then the experience of each of the last days; fields
// with a comma or a quote are quoted.
QString FiguresCsv(const StatsSummary& summary);

// Writes the CSV (UTF-8 with a byte order mark, which spreadsheet programs need to read the
// captions); false when the file cannot be written, with the system's reason in error.
bool ExportFiguresCsv(const StatsSummary& summary, const QString& path, QString* error = nullptr);

} // namespace xy::stats
