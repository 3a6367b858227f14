#pragma once

// What a failed SQLite statement means for the statistics: a database that another program holds
// or a disk without room is brief trouble to wait out, a file that is no database or is damaged
// is moved aside, and a file that cannot be written at all turns the statistics off.

#include <QSqlError>

namespace xy::stats {

enum class Trouble {
    None,
    Locked,   // another connection holds the database
    NoRoom,   // the disk refused to write (full, or a file-size limit)
    Damaged,  // not a database, damaged, or of tables this program does not know
    ReadOnly, // the file or its folder cannot be written, or it cannot be opened at all
};

// From the error's SQLite result code; an error without one counts as damage.
Trouble TroubleOf(const QSqlError& error);

} // namespace xy::stats
