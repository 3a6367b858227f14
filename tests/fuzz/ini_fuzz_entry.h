#pragma once

// One fuzz input run through both INI readers, as a file any editor may have written: the
// service settings (config.ini) and the options of unattended play (options.ini). The options go
// round the options window's way as well: read, edited, written, then read again, they must give
// the values written, and the file's own values when they were left as read.

#include <cstddef>
#include <cstdint>
#include <string>

namespace xy::fuzz {

// What one input did, and the first check that failed (empty when all held).
struct IniRun {
    int services = 0;     // service settings that are set
    int optionValues = 0; // options that differ from their defaults
    int problems = 0;     // option values refused
    std::string failed;
};

IniRun RunIniInput(const std::uint8_t* data, std::size_t size);

} // namespace xy::fuzz
