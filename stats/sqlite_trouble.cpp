/*
 * Sorts a failed statement's error into the few kinds of trouble the statistics react to, using
 * the number Qt passes on from SQLite.
 */
#include "sqlite_trouble.h"

namespace xy::stats {

namespace {

// SQLite's primary result codes (sqlite3.h); extended codes carry them in their low byte.
enum : int {
    kPerm = 3,
    kBusy = 5,
    kLocked = 6,
    kNoMem = 7,
    kReadOnly = 8,
    kIoErr = 10,
    kCorrupt = 11,
    kFull = 13,
    kCantOpen = 14,
    kAuth = 23,
    kNotADb = 26,
};

} // namespace

Trouble TroubleOf(const QSqlError& error) {
    if (!error.isValid())
        return Trouble::None;
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    if (!numeric)
        return Trouble::Damaged;
    // The low byte is the primary code: the extended code 778 (SQLITE_IOERR_WRITE) gives 10,
    // kIoErr, and so NoRoom.
    switch (code & 0xff) {
    case kBusy:
    case kLocked:
        return Trouble::Locked;
    case kNoMem:
    case kIoErr:
    case kFull:
        return Trouble::NoRoom;
    case kPerm:
    case kReadOnly:
    case kCantOpen:
    case kAuth:
        return Trouble::ReadOnly;
    default:
        return Trouble::Damaged;
    }
}

} // namespace xy::stats
