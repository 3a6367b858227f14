#pragma once

// How every window writes a duration: hours and whole minutes, "2 小时 5 分", the form of the
// main window's online time.

#include <QString>

#include <cstdint>

namespace xy {

// Whole seconds; a part minute is dropped ("0 小时 0 分" under a minute).
QString DurationText(std::int64_t seconds);

} // namespace xy
