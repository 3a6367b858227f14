/*
 * Lays rows out as text in two passes: the first escapes the cells and finds the widest of each
 * column, the second pads to those widths.
 */
#include "aligned_table.h"

#include "ctl/ctl_command.h"
#include "util/command_help.h"

#include <algorithm>

namespace xy::ctl {

QString AlignedTable(QList<QStringList> rows) {
    qsizetype columns = 0;
    for (QStringList& row : rows) {
        for (QString& cell : row)
            cell = VisibleText(cell);
        columns = std::max(columns, row.size());
    }
    QList<int> widths(columns, 0);
    for (const QStringList& row : rows)
        for (qsizetype c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], TerminalWidth(row[c]));
    QString table;
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype c = 0; c < row.size(); ++c) {
            line += row[c];
            // In a column 6 wide, a cell of 4 gets 4 spaces: 2 to fill it and 2 as the gap.
            if (c + 1 < row.size())
                line += QString(widths[c] - TerminalWidth(row[c]) + 2, u' ');
        }
        table += line.trimmed() + u'\n';
    }
    return table;
}

} // namespace xy::ctl
