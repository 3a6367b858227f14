/*
 * Times the packet text codec in both directions, hex to bytes and bytes to hex. Both cases take
 * their size as a count of hex characters and report throughput in those characters, so their
 * figures can be compared.
 */
#include "net/packet_codec.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// The fixed seed gives the same bytes on each call, so runs are timed on equal data.
std::string RandomBytes(std::size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

void BM_HexToBytes(benchmark::State& state) {
    // Two characters make a byte: 1024 asks for 512 random bytes, which become 1024 characters.
    const std::string text =
        xy::BytesToHex(RandomBytes(static_cast<std::size_t>(state.range(0)) / 2));
    for (auto _ : state)
        benchmark::DoNotOptimize(xy::HexToBytes(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}

void BM_BytesToHex(benchmark::State& state) {
    const std::string bytes = RandomBytes(static_cast<std::size_t>(state.range(0)) / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(xy::BytesToHex(bytes));
    // Measured in text written, two characters a byte.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size() * 2));
}

} // namespace

// Packet texts of 1 KiB and 64 KiB.
BENCHMARK(BM_HexToBytes)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_BytesToHex)->Arg(1024)->Arg(64 * 1024);
