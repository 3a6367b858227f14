#pragma once

// What the zone side tests share: the test account and hex payloads.

#include "sim_test_support.h"

namespace xy::sim::test {

inline constexpr std::uint32_t kAccount = 123456; // 0001E240

inline QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

} // namespace xy::sim::test
