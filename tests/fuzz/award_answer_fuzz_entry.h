#pragma once

// One fuzz input run through the award answer's reader: the body of an award call's answer as
// the web API sends it (UTF-8, converted to GBK on arrival), and the same bytes taken as GBK.

#include <cstddef>
#include <cstdint>
#include <string>

namespace xy::fuzz {

// Empty when every check held, else what did not.
std::string RunAwardAnswerInput(const std::uint8_t* data, std::size_t size);

} // namespace xy::fuzz
