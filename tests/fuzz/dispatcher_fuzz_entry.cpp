/*
 * Replays one input as a run of zone traffic: byte 0 sets the automation flags and what the
 * windows want, and the rest is cut into chunks that reach the dispatcher as text or through a
 * framer. The handlers' effects end up as counts in a FuzzSummary, by way of the counting shell
 * and view and of lambdas that parse the lists themselves. The RunContext is shared by all calls
 * in the process, so the flags and the avatar mark are set again before the first chunk; log,
 * framer and dispatcher are new for each input.
 */
#include "dispatcher_fuzz_entry.h"

#include "game/pet_bag_packets.h"
#include "game/run_context.h"
#include "game/skill_candidate_packets.h"
#include "game/warehouse_packets.h"
#include "net/inbound_framer.h"
#include "net/packet_codec.h"
#include "session/packet_dispatcher.h"
#include "session/profile_handlers.h"
#include "session/shell_actions.h"
#include "session/status_log.h"
#include "session/zone_login_reply.h"

#include <string>
#include <string_view>
#include <vector>

namespace xy::fuzz {

namespace {

// Stands in for the program's shell. EndProgram only counts, so the handler that calls it gets
// control back and the input runs on. The summary is held by reference and must outlive the shell.
class CountingShell : public ShellActions {
public:
    explicit CountingShell(FuzzSummary& summary) : m_summary(summary) {}
    void ShowMessage(const QString&, const QString&) override { ++m_summary.counts["message"]; }
    void EndProgram(int) override { ++m_summary.counts["end"]; }
    void HideMainWindow() override { ++m_summary.counts["hide"]; }
    void SetMainTitle(const QString&) override { ++m_summary.counts["title"]; }

private:
    FuzzSummary& m_summary;
};

// Counts what the player and scene handlers would show.
class CountingView : public ProfileView {
public:
    explicit CountingView(FuzzSummary& summary) : m_summary(summary) {}
    void ShowMoney(const QString&) override { ++m_summary.counts["money"]; }
    void ShowOnlineTime(const QString&) override { ++m_summary.counts["online time"]; }
    void ClearWildMonsterSlots() override { ++m_summary.counts["clear monsters"]; }
    void ShowWildMonsters(const WildMonsterList& monsters) override {
        // Adds the length of the list, not one per call; an empty list still leaves a "monsters"
        // entry of 0 in the map.
        m_summary.counts["monsters"] += static_cast<int>(monsters.size());
    }
    void FetchAvatar(const std::array<Text, 9>&) override { ++m_summary.counts["avatar"]; }

private:
    FuzzSummary& m_summary;
};

// The run is built once: loading the reference data for every input would only slow the fuzzer.
RunContext& Run() {
    // Never deleted, so the context stays valid to the end of the process and its destructor does
    // not run during exit.
    static RunContext* run = [] {
        auto* ctx = new RunContext;
        ctx->reference.LoadReferenceData(ReferenceText());
        // The session prefix is the account number in eight hex digits: 123456 is 0x1E240.
        ctx->session.Replace({.loginKey = "00",
                              .accountNumber = "123456",
                              .sessionPrefix = "0001E240",
                              .awardQueryTail = {}});
        return ctx;
    }();
    return *run;
}

} // namespace

FuzzSummary RunDispatcherInput(const std::uint8_t* data, std::size_t size) {
    FuzzSummary summary;
    // An empty input has no conditions byte, and reading data[0] would go past its end.
    if (size == 0)
        return summary;
    const std::uint8_t conditions = data[0];
    const bool petBagWindow = (conditions & 0x01) != 0;
    const bool warehouseWindow = (conditions & 0x02) != 0;
    const bool textChunks = (conditions & 0x20) != 0;

    RunContext& ctx = Run();
    AutomationState& flags = ctx.automation;
    // The flags live in the shared context and are read back at the end. Left as the previous
    // input had them, they would make a result depend on the order of the inputs.
    flags.battleOver = 0;
    flags.suspended = 0;
    flags.vip = 0;
    flags.petBagBusy = (conditions & 0x04) != 0 ? 1 : 0;
    flags.warehouseBusy = (conditions & 0x08) != 0 ? 1 : 0;
    std::vector<Text> alternates;
    if ((conditions & 0x10) != 0)
        alternates = {"000437111127.0.0.122208BE333", "000438111127.0.0.122208BE333",
                      "000439111127.0.0.122208BE333"};

    StatusLog log;
    CountingShell shell(summary);
    PacketDispatcher dispatcher(
        {flags.battleOver, flags.suspended, flags.petBagBusy, flags.warehouseBusy}, ctx.sender,
        log);
    // The reads are cut as the zone link cuts its socket's.
    InboundFramer framer;
    // The routes must be in place before the first chunk is fed. Their lambdas hold this
    // function's locals by reference, so the dispatcher may not be fed after it returns.
    InboundRoutes& routes = dispatcher.Routes();
    routes.onZoneLoginReply = [&](Text packetText) {
        ++summary.counts["login"];
        // Connecting and starting the timer are only counted here, so a login reply opens no
        // connection through this target.
        const ZoneLoginTarget target{
            .ctx = ctx,
            .log = log,
            .shell = shell,
            .alternateZones = alternates,
            .connectZone = [&summary](const Text&) { ++summary.counts["reconnect"]; },
            .startOnlineTimer = [&summary] { ++summary.counts["timer"]; },
        };
        OnZoneLoginReply(target, packetText);
    };
    CountingView view(summary);
    const ProfileTarget profile{ctx, log, shell, view};
    // The avatar is fetched once a run; every input starts as a fresh run would.
    ctx.profile.Update([](PlayerProfile& record) { record.avatarFetched = 0; });
    routes.onSceneChange = [&](Text packetText) { OnSceneChange(profile, packetText); };
    routes.onPlayerDetails = [&](Text packetText) { OnPlayerDetails(profile, packetText); };
    routes.onOnlineTime = [&](Text packetText) { OnOnlineTime(profile, packetText); };
    routes.onWildMonsterList = [&](Text packetText) { OnWildMonsterList(profile, packetText); };
    routes.onPetBagList = [&](Text packetText) {
        ++summary.counts["bag"];
        // Only lengths go into the checksum, as unsigned numbers that wrap on overflow.
        for (const PetRecord& pet : ParsePetBagList(packetText, ctx.reference).pets)
            summary.checksum += static_cast<unsigned>(pet.name.size() + pet.experienceToGo.size() +
                                                      pet.skillNames[3].size());
    };
    routes.onWarehouseList = [&summary, &ctx](Text packetText) {
        ++summary.counts["warehouse"];
        const WarehouseList list = ParseWarehouseList(packetText, ctx.reference);
        // A broken list counts once under its own key and its rows are left out. A whole list adds
        // its number of rows, so one without rows leaves an entry of 0.
        summary.counts[list.broken ? "warehouse broken" : "warehouse rows"] +=
            list.broken ? 1 : static_cast<int>(list.rows.size());
    };
    routes.onStoredPetDetails = [&summary, &ctx](Text packetText) {
        ++summary.counts["stored"];
        const StoredPetDetails details = ParseStoredPetDetails(packetText, ctx.reference);
        for (const Text& name : details.skillNames)
            summary.counts["stored skills"] += name.empty() ? 0 : 1;
    };
    routes.onSkillCandidates = [&](Text packetText) {
        ++summary.counts["skills"];
        for (const SkillCandidate& candidate : ParseSkillCandidates(packetText, ctx.reference))
            summary.checksum += static_cast<unsigned>(candidate.name.size());
    };
    // Both answers are copied into the lambdas and stay the same for the whole input.
    routes.petBagListWanted = [petBagWindow] { return petBagWindow; };
    routes.warehouseRepliesWanted = [warehouseWindow] { return warehouseWindow; };

    // The chunks as the connection would read them: one read each, all joined in one read, or
    // the joined stream a byte at a time.
    std::vector<std::string_view> chunks;
    std::size_t at = 1;
    while (at < size) {
        // With 00 05 41 42 left at the end, the length is 5 but only 2 bytes are available, so the
        // chunk is 41 42 and the loop ends. A length of 0 gives an empty chunk; the loop still
        // moves on by the two length bytes.
        std::size_t length = static_cast<std::size_t>(data[at]) << 8;
        // A lone last byte is the high half of a length whose low half counts as 0. Stepping over
        // two bytes then puts `at` one past `size`, which is why the lines below test it before
        // subtracting or forming a pointer.
        if (at + 1 < size)
            length |= data[at + 1];
        at += 2;
        const std::size_t available = at < size ? size - at : 0;
        const std::size_t take = length < available ? length : available;
        chunks.emplace_back(reinterpret_cast<const char*>(data) + (at < size ? at : size), take);
        at += take;
    }
    const bool joined = (conditions & 0x40) != 0;
    const bool byteReads = (conditions & 0x80) != 0;
    // Text chunks go round the framer and win over bits 6 and 7.
    if (textChunks) {
        for (std::string_view chunk : chunks)
            dispatcher.OnChunkText(Text(chunk));
    } else if (joined || byteReads) {
        std::string stream;
        for (std::string_view chunk : chunks)
            stream.append(chunk);
        // Bit 7 joins the chunks by itself, so it gives the same reads with or without bit 6.
        if (byteReads) {
            for (std::size_t i = 0; i < stream.size(); ++i)
                dispatcher.OnPackets(framer.Feed(std::string_view(stream).substr(i, 1)));
        } else {
            dispatcher.OnPackets(framer.Feed(stream));
        }
    } else {
        for (std::string_view chunk : chunks)
            dispatcher.OnPackets(framer.Feed(chunk));
    }
    // The rest of a packet that never comes.
    dispatcher.OnPackets(framer.GiveUpPending());

    // Looked at only after the last packet, so a flag that was raised and cleared again on the way
    // is not counted.
    if (flags.battleOver.load() != 0)
        ++summary.counts["battle over"];
    if (flags.suspended.load() != 0)
        ++summary.counts["suspended"];
    if (dispatcher.Holding())
        ++summary.counts["holding"];
    return summary;
}

} // namespace xy::fuzz
