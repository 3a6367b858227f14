#pragma once

// One fuzz input run through the inbound dispatcher with its handlers: shared by the libFuzzer
// target and by the test that replays the seed corpus in every test run.
//
// Input: byte 0 holds the conditions (bit 0 pet bag window open, bit 1 warehouse window open,
// bit 2 pet bag busy, bit 3 warehouse busy, bit 4 three alternate zones set, bit 5 chunks are
// packet text rather than bytes, bit 6 all chunks joined in one read, bit 7 the joined bytes read
// one at a time); then chunks, each a 16-bit big-endian length and that many
// bytes (a length beyond the end takes what is left).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace xy::fuzz {

// What the input made the client do, counted per route or action.
struct FuzzSummary {
    std::map<std::string, int> counts;
    unsigned checksum = 0; // of every text the stand-in handlers read
};

FuzzSummary RunDispatcherInput(const std::uint8_t* data, std::size_t size);

} // namespace xy::fuzz
