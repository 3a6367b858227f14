// Reading a warehouse list of 110 stored pets joined from its two chunks, as the list handler does
// before it writes the rows.

#include "game/warehouse_packets.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

xy::Text Hex(unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

xy::Text WarehouseListOf(unsigned pets) {
    xy::Text payload = "000000010001E24000000000" + Hex(pets, 4);
    for (unsigned i = 0; i < pets; ++i)
        payload += Hex(1 + i % 2000, 8) + Hex(0x100000 + i, 8) + Hex(0x5A000000 + i, 8) +
                   Hex(1 + i % 100, 2) + "01";
    return "95270000000B00670001E24000000000" + Hex(static_cast<unsigned>(payload.size() / 2), 8) +
           payload;
}

void BM_ParseWarehouseList(benchmark::State& state) {
    xy::ReferenceData reference;
    reference.LoadReferenceData(xy::ReferenceText());
    const xy::Text packet = WarehouseListOf(static_cast<unsigned>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(xy::ParseWarehouseList(packet, reference));
}

} // namespace

BENCHMARK(BM_ParseWarehouseList)->Arg(110)->Arg(1000)->Unit(benchmark::kMicrosecond);
