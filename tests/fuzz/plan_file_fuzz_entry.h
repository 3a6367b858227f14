#pragma once

// One fuzz input as plan.ini: read, and a plan that reads without problems written and read
// again, which must give the same plan and the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace xy::fuzz {

struct PlanFileRun {
    int tasks = 0;    // tasks of a plan read without problems
    int problems = 0; // lines said to be wrong
    std::string failed;
};

PlanFileRun RunPlanFileInput(const std::uint8_t* data, std::size_t size);

} // namespace xy::fuzz
