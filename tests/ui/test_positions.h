#pragma once

// An in-memory stand-in for the settings files: what the windows read and every write.

#include "ui/position_store.h"

#include <map>
#include <utility>
#include <vector>

namespace xy::ui::test {

class MemoryPositions : public PositionStore {
public:
    int Read(int fileNumber) const override {
        const auto it = values.find(fileNumber);
        return it == values.end() ? 0 : it->second;
    }
    void Write(int fileNumber, int value) override {
        values[fileNumber] = value;
        writes.emplace_back(fileNumber, value);
    }
    int WritesOf(int fileNumber) const {
        int count = 0;
        for (const auto& write : writes)
            count += write.first == fileNumber ? 1 : 0;
        return count;
    }

    std::map<int, int> values;
    std::vector<std::pair<int, int>> writes;
};

} // namespace xy::ui::test
