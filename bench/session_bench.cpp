// Time from a chunk's arrival to the end of its handlers: a login reply (parsed, records filled,
// title built, details requested) and a full-read warehouse chunk (held, then completed).

#include "game/run_context.h"
#include "net/inbound_framer.h"
#include "net/packet_codec.h"
#include "session/packet_dispatcher.h"
#include "session/shell_actions.h"
#include "session/status_log.h"
#include "session/zone_login_reply.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

class QuietShell : public xy::ShellActions {
public:
    void ShowMessage(const QString&, const QString&) override {}
    void EndProgram(int) override {}
    void HideMainWindow() override {}
    void SetMainTitle(const QString& title) override { benchmark::DoNotOptimize(title.size()); }
};

// A dispatcher with the real login reply handler and a warehouse handler that only takes its text.
struct Bench {
    Bench() {
        ctx.reference.LoadReferenceData(xy::ReferenceText());
        ctx.session.Replace({.loginKey = "00",
                             .accountNumber = "123456",
                             .sessionPrefix = "0001E240",
                             .awardQueryTail = {}});
        auto& routes = dispatcher.Routes();
        routes.onZoneLoginReply = [this](xy::Text packetText) {
            const xy::ZoneLoginTarget target{.ctx = ctx,
                                             .log = log,
                                             .shell = shell,
                                             .alternateZones = alternates,
                                             .connectZone = {},
                                             .startOnlineTimer = {}};
            xy::OnZoneLoginReply(target, packetText);
        };
        routes.onWarehouseList = [this](xy::Text packetText) {
            warehouseCharacters += packetText.size();
        };
        routes.warehouseRepliesWanted = [] { return true; };
    }

    xy::RunContext ctx;
    xy::StatusLog log;
    QuietShell shell;
    std::vector<xy::Text> alternates;
    xy::PacketDispatcher dispatcher{{ctx.automation.battleOver, ctx.automation.suspended,
                                     ctx.automation.petBagBusy, ctx.automation.warehouseBusy},
                                    ctx.sender,
                                    log};
    // The reads cut as the zone link cuts its socket's, then routed.
    xy::InboundFramer framer;
    void Feed(std::string_view bytes) { dispatcher.OnPackets(framer.Feed(bytes)); }
    std::size_t warehouseCharacters = 0;
};

std::string LoginReplyBytes() {
    std::string text(260, '0');
    text.replace(0, 16, "9527000000030001");
    text.replace(16, 8, "0001E240");
    text.replace(32, 8, "0000006E");
    text.replace(52, 8, "00050019");      // title 5, map 25
    text.replace(72, 12, "D0A1D0C7D0C7"); // 小星星
    return xy::HexToBytes(text);
}

// A whole warehouse list packet of the given size in bytes.
std::string WarehouseBytes(std::size_t bytes) {
    char length[9];
    std::snprintf(length, sizeof length, "%08zX", bytes - 20);
    std::string text = "95270000000B00670001E24000000000";
    text += length;
    text.resize(bytes * 2, '3');
    return xy::HexToBytes(text);
}

void BM_LoginReplyArrived(benchmark::State& state) {
    Bench bench;
    const std::string chunk = LoginReplyBytes();
    for (auto _ : state)
        bench.Feed(chunk);
}

// A 1476-byte list (103 whole entries) in one read, and in two reads (1440 bytes, then the rest),
// as the handler receives it whole.
void BM_WarehouseListOneRead(benchmark::State& state) {
    Bench bench;
    const std::string list = WarehouseBytes(1476);
    for (auto _ : state)
        bench.Feed(list);
    benchmark::DoNotOptimize(bench.warehouseCharacters);
}

void BM_WarehouseListTwoReads(benchmark::State& state) {
    Bench bench;
    const std::string list = WarehouseBytes(1476);
    const std::string_view first = std::string_view(list).substr(0, 1440);
    const std::string_view rest = std::string_view(list).substr(1440);
    for (auto _ : state) {
        bench.Feed(first);
        bench.Feed(rest);
    }
    benchmark::DoNotOptimize(bench.warehouseCharacters);
}

// Ten small packets joined in one read.
void BM_TenPacketsOneRead(benchmark::State& state) {
    Bench bench;
    std::string reads;
    for (int i = 0; i < 10; ++i)
        reads += xy::HexToBytes("95270000000F00040001E240000000000000000C000000000000000000000000");
    for (auto _ : state)
        bench.Feed(reads);
}

BENCHMARK(BM_LoginReplyArrived);
BENCHMARK(BM_WarehouseListOneRead);
BENCHMARK(BM_WarehouseListTwoReads);
BENCHMARK(BM_TenPacketsOneRead);

} // namespace
