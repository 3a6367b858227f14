#pragma once

// The inbound packet dispatcher: each packet that the zone link cut from the stream (net/'s
// InboundFramer) goes through thirteen ordered tests that hand its text to the handlers of the
// messages it holds. It also marks the end of a battle, reacts to the over-use notice and, for
// input that could not be cut into packets, joins a long warehouse list to the chunk after it; a
// whole list packet cut inside an entry waits a moment for the 0x000B0512 packet that ends it.
// It only routes: the stream is cut into packets once, in net/.

#include "net/inbound_packet.h"
#include "net/packet_sender.h"
#include "status_log.h"
#include "util/text.h"

#include <QTimer>

#include <atomic>
#include <deque>
#include <functional>
#include <string_view>

namespace xy {

// The handlers of the messages the dispatcher recognises, and the conditions some routes ask
// first. An empty handler drops its messages; an empty condition answers no. Each handler gets its
// own copy of the packet text.
struct InboundRoutes {
    using Handler = std::function<void(Text packetText)>;
    using Condition = std::function<bool()>;

    Handler onZoneLoginReply;   // 0x00030001, and the packet carried in a long 0x00010002
    Handler onSceneChange;      // 0x00030004
    Handler onPlayerDetails;    // 0x00030015
    Handler onOnlineTime;       // lead word 0, payload length 10, eight zero bytes
    Handler onWildMonsterList;  // 0x000F0004
    Handler onPetBagList;       // 0x000B0069
    Handler onWarehouseList;    // 0x000B0067, a long one joined with the chunk after it
    Handler onStoredPetDetails; // 0x000B0012
    Handler onSkillCandidates;  // 0x000B000D

    // The pet bag list is routed only while someone shows it (the window 宠物背包 exists).
    Condition petBagListWanted;
    // The warehouse list and a stored pet's details, only while the window 仓库 exists.
    Condition warehouseRepliesWanted;
};

// The run's flags that the dispatcher sets or tests, shared with the automation workers.
struct DispatchFlags {
    std::atomic<int>& battleOver;
    std::atomic<int>& suspended;
    std::atomic<int>& petBagBusy;
    std::atomic<int>& warehouseBusy;
};

// Runs on the window thread. Packets start their routing in the order they arrived; a handler that
// pumps events may let the next packets in before it returns.
class PacketDispatcher {
public:
    // A 0x000B0067 chunk of this many characters or more is incomplete and waits for the next one.
    static constexpr std::size_t kLongWarehouseChunk = 2880;
    // A 0x00010002 chunk carries a login reply only when it is longer than this.
    static constexpr std::size_t kCarrierMinimum = 150;
    // How long a whole list packet that ends inside an entry waits (of the game's clock) for the
    // 0x000B0512 packet whose header would end it there; without one it is a broken list.
    static constexpr int kEndPacketWaitMs = 200;

    PacketDispatcher(DispatchFlags flags, PacketSender& sender, StatusLog& log);

    InboundRoutes& Routes() { return m_routes; }

    // Packets the zone link cut from the stream, in arrival order.
    void OnPackets(const InboundPackets& packets);
    // Text of one complete packet.
    void OnPacketText(const Text& packet);
    // Text of input that could not be cut into packets: routed by its first bytes, and a long
    // warehouse list among it is held for the chunk after it.
    void OnChunkText(const Text& chunk);

    bool Holding() const { return m_held; }
    const Text& HeldText() const { return m_heldText; }

private:
    static void Call(const InboundRoutes::Handler& handler, Text packetText);
    static bool Holds(const InboundRoutes::Condition& condition);
    void CallWarehouseList(Text packetText);
    void Route(const Text& chunk, bool complete);
    void Drain();
    // The held list has waited its time for the packet that ends it: it goes on as it is.
    void OnEndPacketWaitOver();

    DispatchFlags m_flags;
    PacketSender& m_sender;
    StatusLog& m_log;
    InboundRoutes m_routes;
    Text m_heldText;
    bool m_held = false;
    // The held text is a whole list packet: only a 0x000B0512 packet may follow it.
    bool m_heldForEndPacket = false;
    QTimer m_endPacketWait;
    struct Queued {
        Text text;
        bool complete;
    };
    // Packets of the link's batches, routed in arrival order also when a handler lets more in.
    std::deque<Queued> m_queue;
};

} // namespace xy
