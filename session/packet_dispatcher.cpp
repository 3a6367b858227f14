#include "packet_dispatcher.h"

#include "game/warehouse_packets.h"
#include "net/command_codes.h"
#include "net/packet_codec.h"
#include "util/delay.h"
#include "util/gbk.h"

#include <QLoggingCategory>

namespace xy {

namespace {

Q_LOGGING_CATEGORY(lcInbound, "xy.inbound", QtInfoMsg)

// Lead word 0, payload length 10, eight zero bytes: the online-time answer, whatever its code.
constexpr std::string_view kOnlineTimePattern = "000000000000000A0000000000000000";
// 0x1C + 请求失败！: a pet bag answer that carries no list.
constexpr std::string_view kRequestFailed = "1CC7EBC7F3CAA7B0DCA3A1";
// 过于频繁，小宠物们也会累的哦！
constexpr std::string_view kOveruse =
    "B9FDD3DAC6B5B7B1A3ACD0A1B3E8CEEFC3C7D2B2BBE1C0DBB5C4C5B6A3A1";

bool Contains(std::string_view text, std::string_view pattern) {
    return text.find(pattern) != std::string_view::npos;
}

} // namespace

PacketDispatcher::PacketDispatcher(DispatchFlags flags, PacketSender& sender, StatusLog& log)
    : m_flags(flags), m_sender(sender), m_log(log) {
    m_endPacketWait.setSingleShot(true);
    m_endPacketWait.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_endPacketWait, &QTimer::timeout, &m_endPacketWait,
                     [this] { OnEndPacketWaitOver(); });
}

void PacketDispatcher::OnPackets(const InboundPackets& packets) {
    for (const InboundPacket& packet : packets)
        m_queue.push_back({packet.text, packet.framed});
    Drain();
}

void PacketDispatcher::Drain() {
    // A handler that pumps events may bring the next read in here: it routes from the same queue,
    // so packets still start their routing in the order they arrived.
    while (!m_queue.empty()) {
        Queued next = std::move(m_queue.front());
        m_queue.pop_front();
        Route(next.text, next.complete);
    }
}

void PacketDispatcher::OnPacketText(const Text& packet) {
    Route(packet, true);
}

void PacketDispatcher::OnChunkText(const Text& chunk) {
    Route(chunk, false);
}

void PacketDispatcher::Call(const InboundRoutes::Handler& handler, Text packetText) {
    if (handler)
        handler(std::move(packetText));
}

bool PacketDispatcher::Holds(const InboundRoutes::Condition& condition) {
    return condition && condition();
}

void PacketDispatcher::CallWarehouseList(Text packetText) {
    // The held list is complete or superseded once the warehouse handler starts.
    m_held = false;
    m_heldForEndPacket = false;
    m_endPacketWait.stop();
    m_heldText.clear();
    Call(m_routes.onWarehouseList, std::move(packetText));
}

void PacketDispatcher::OnEndPacketWaitOver() {
    if (!m_held || !m_heldForEndPacket || !Holds(m_routes.warehouseRepliesWanted))
        return; // a closed window's list waits for a later packet, as any held list does
    if (m_flags.warehouseBusy.load() != 0) {
        m_endPacketWait.start(ScaledMs(kEndPacketWaitMs));
        return;
    }
    // The handler finds the entry cut off and asks for the list again.
    CallWarehouseList(m_heldText);
}

void PacketDispatcher::Route(const Text& chunk, bool complete) {
    LogInboundPacket(m_sender.PacketLogger(), chunk);
    // Every test looks at the same chunk; a chunk may pass several and reach several handlers, in
    // this order. Of input that could not be framed only the first packet is looked at.
    bool routed = false;

    // 1. A login reply carried from character 57 on.
    if (HasCommand(chunk, Command::CarriedPacket) && chunk.size() > kCarrierMinimum) {
        routed = true;
        Call(m_routes.onZoneLoginReply, chunk.substr(56));
    }
    // 2.
    if (HasCommand(chunk, Command::ZoneLogin)) {
        routed = true;
        Call(m_routes.onZoneLoginReply, chunk);
    }
    // 3.
    if (HasCommand(chunk, Command::ChangeScene)) {
        routed = true;
        Call(m_routes.onSceneChange, chunk);
    }
    // 4.
    if (HasCommand(chunk, Command::PlayerDetails)) {
        routed = true;
        Call(m_routes.onPlayerDetails, chunk);
    }
    // 5. Recognised by its body alone.
    if (TextField(chunk, 25, 32) == kOnlineTimePattern) {
        routed = true;
        Call(m_routes.onOnlineTime, chunk);
    }
    // 6.
    if (HasCommand(chunk, Command::WildMonsters)) {
        routed = true;
        Call(m_routes.onWildMonsterList, chunk);
    }
    // 7. The bag handler must not be entered twice, and a failed request carries no list.
    if (HasCommand(chunk, Command::PetBagList) && Holds(m_routes.petBagListWanted) &&
        m_flags.petBagBusy.load() == 0 && !Contains(chunk, kRequestFailed)) {
        routed = true;
        Call(m_routes.onPetBagList, chunk);
    }
    // 8. Whatever this chunk holds, it completes a held warehouse list; but a whole list packet
    // is ended only by the 0x000B0512 packet, and any other packet behind it leaves it broken.
    if (m_held && Holds(m_routes.warehouseRepliesWanted) && m_flags.warehouseBusy.load() == 0) {
        if (m_heldForEndPacket && complete && !HasCommand(chunk, Command::WarehouseListEnd)) {
            CallWarehouseList(m_heldText);
        } else {
            routed = true;
            CallWarehouseList(ConcatTexts(m_heldText, chunk));
        }
    }
    // 9.
    if (HasCommand(chunk, Command::StoredPetDetails) && Holds(m_routes.warehouseRepliesWanted)) {
        routed = true;
        Call(m_routes.onStoredPetDetails, chunk);
    }
    // 10. A complete packet is the whole list, unless it ends inside an entry: the packet after
    // it may be the 0x000B0512 whose header ends the list there, as when both come in one read.
    // Of unframed input, a list that fills a whole read probably goes on in the next chunk.
    if (HasCommand(chunk, Command::WarehouseList) && Holds(m_routes.warehouseRepliesWanted) &&
        m_flags.warehouseBusy.load() == 0) {
        routed = true;
        const bool waitsForNext =
            complete ? WarehouseListEndsInsideAnEntry(chunk) : chunk.size() >= kLongWarehouseChunk;
        if (!waitsForNext) {
            CallWarehouseList(chunk);
        } else {
            m_heldText = chunk;
            m_held = true;
            m_heldForEndPacket = complete;
            if (complete)
                m_endPacketWait.start(ScaledMs(kEndPacketWaitMs));
            else
                m_endPacketWait.stop();
        }
    }
    // 11. The over-use notice ends the battle and suspends the wild battle loop.
    if (HasCommand(chunk, Command::BattleRequest) && Contains(chunk, kOveruse)) {
        routed = true;
        m_flags.suspended.store(1);
        m_flags.battleOver.store(1);
        m_log.AppendLog(GBK("由于刷级太快，您的账号被封停1个小时"));
    }
    // 12. Battle over: the bag list shows what the battle changed.
    if (HasCommand(chunk, Command::BattleOver)) {
        routed = true;
        m_flags.battleOver.store(1);
        m_sender.SendPacket(CommandHeader(Command::PetBagList), "000000000000000400000000");
    }
    // 13.
    if (HasCommand(chunk, Command::SkillCandidates)) {
        routed = true;
        Call(m_routes.onSkillCandidates, chunk);
    }

    if (!routed)
        qCDebug(lcInbound) << "dropped a chunk of" << chunk.size() << "characters, command"
                           << QByteArray::fromStdString(Text(CommandTailOf(chunk)));
}

} // namespace xy
