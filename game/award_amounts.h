#pragma once

// The five items of a mini-game award, as one answer gives them or as they add up over the run:
// 星野贝 (money), 学分 (credits), 体能 (stamina), 智慧 (intellect) and 魅力 (charm).

#include <algorithm>
#include <cstdint>
#include <limits>

namespace xy {

struct AwardAmounts {
    std::int32_t money = 0;
    std::int32_t credits = 0;
    std::int32_t stamina = 0; // <power> in the award answer
    std::int32_t intellect = 0;
    std::int32_t charm = 0;

    // Adding stops at the bounds of a signed 32-bit integer instead of wrapping round.
    void Add(const AwardAmounts& more) {
        money = SaturatingAdd(money, more.money);
        credits = SaturatingAdd(credits, more.credits);
        stamina = SaturatingAdd(stamina, more.stamina);
        intellect = SaturatingAdd(intellect, more.intellect);
        charm = SaturatingAdd(charm, more.charm);
    }

    friend bool operator==(const AwardAmounts&, const AwardAmounts&) = default;

private:
    static std::int32_t SaturatingAdd(std::int32_t total, std::int32_t amount) {
        constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(
            std::clamp(static_cast<std::int64_t>(total) + amount, kLowest, kHighest));
    }
};

} // namespace xy
