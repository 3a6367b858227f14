#pragma once

// One fuzz input run through the game data a player may put in the working folder: refdata.txt
// and exptable.txt are written into a folder of this process and read the client's way, then
// every kind of name is looked up and the experience table is read as the pet bag and the
// statistics read it.
//
// Input: the bytes before the first NUL are refdata.txt, those after it exptable.txt (the
// readers end a text at its first NUL anyway); without a NUL both files hold the whole input.

#include <cstddef>
#include <cstdint>
#include <string>

namespace xy::fuzz {

// What one input did, and the first check that failed (empty when all held).
struct ReferenceRun {
    bool folderFileUsed = false;     // refdata.txt passed and replaced the built-in text
    bool folderFileRejected = false; // refdata.txt was there but was no game data
    int namesFound = 0;              // map, skill and pet names found
    int levelsFound = 0;             // levels whose need the experience table gives
    std::string failed;
};

ReferenceRun RunReferenceDataInput(const std::uint8_t* data, std::size_t size);

} // namespace xy::fuzz
