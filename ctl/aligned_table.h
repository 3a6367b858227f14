#pragma once

// The tables xingye-ctl prints: columns lined up for a terminal (a wide character takes two
// columns), two spaces between them, no spaces at a line's end. Every cell is shown as visible
// text first, so that a newline or an escape sequence in what a client said cannot forge a row
// or reach the terminal.

#include <QList>
#include <QString>
#include <QStringList>

namespace xy::ctl {

// rows[0] is the heading; each row ends with a line end.
QString AlignedTable(QList<QStringList> rows);

} // namespace xy::ctl
