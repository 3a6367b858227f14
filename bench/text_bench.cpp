/*
 * Times a marker search in packet text and four lookups by text key in the reference data. The
 * lookups share one loaded copy, so the cost of loading is not repeated with each lookup.
 */
#include "game/reference_data.h"
#include "net/packet_codec.h"
#include "util/gbk.h"
#include "util/text.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TextBetweenPacket(benchmark::State& state) {
    // A marker near the end of a 2880-character warehouse chunk.
    std::string packet(2880, '0');
    // Eight characters replace eight, so the length stays 2880. The start marker lies at 2800 and
    // the end marker right after it at 2804: the search passes 2800 zeros and the text between is
    // empty.
    packet.replace(2800, 8, "C4E3B5C4");
    for (auto _ : state)
        benchmark::DoNotOptimize(xy::TextBetween(packet, "C4E3", "B5C4"));
}
BENCHMARK(BM_TextBetweenPacket);

const xy::ReferenceData& Loaded() {
    // Built on the first call and kept until the program ends; later calls return the same object.
    static const xy::ReferenceData data = [] {
        xy::ReferenceData d;
        d.LoadReferenceData(xy::ReferenceText());
        return d;
    }();
    return data;
}

void BM_MapName(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Loaded().MapName("372"));
}
BENCHMARK(BM_MapName);

void BM_SkillName(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Loaded().SkillName("04A1"));
}
BENCHMARK(BM_SkillName);

void BM_PetName(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Loaded().PetName("1999"));
}
BENCHMARK(BM_PetName);

void BM_LevelExperience(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Loaded().LevelExperience("99"));
}
BENCHMARK(BM_LevelExperience);

} // namespace
