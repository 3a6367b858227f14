#pragma once

// The inbound dispatcher with handlers that record what they are given and sends that land in a
// buffer, shared by the dispatcher's tests.

#include "net/inbound_framer.h"
#include "packet_texts.h"
#include "session/packet_dispatcher.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace xy::test {

using Call = std::pair<std::string, Text>; // route, packet text handed over

// A dispatcher whose handlers record what they are given and whose sends land in a buffer.
class Dispatch : public testing::Test {
protected:
    void SetUp() override {
        wire.open(QIODevice::WriteOnly);
        sender.SetConnection(&wire);
        auto record = [this](std::string route) {
            return [this, route](Text packetText) {
                calls.emplace_back(route, std::move(packetText));
            };
        };
        InboundRoutes& routes = dispatcher.Routes();
        routes.onZoneLoginReply = record("login");
        routes.onSceneChange = record("scene");
        routes.onPlayerDetails = record("details");
        routes.onOnlineTime = record("online");
        routes.onWildMonsterList = record("wild");
        routes.onPetBagList = record("bag");
        routes.onWarehouseList = record("warehouse");
        routes.onStoredPetDetails = record("stored");
        routes.onSkillCandidates = record("skills");
        routes.petBagListWanted = [this] { return petBagWindow; };
        routes.warehouseRepliesWanted = [this] { return warehouseWindow; };
    }

    std::atomic<int> battleOver{0}, suspended{0}, petBagBusy{0}, warehouseBusy{0};
    SessionValues session;
    PacketSender sender{session};
    QBuffer wire;
    StatusLog log;
    PacketDispatcher dispatcher{{battleOver, suspended, petBagBusy, warehouseBusy}, sender, log};
    bool petBagWindow = true;
    bool warehouseWindow = true;
    std::vector<Call> calls;

    // Bytes of one read, cut as the zone link cuts its socket's reads.
    void Feed(std::string_view bytes) { dispatcher.OnPackets(framer.Feed(bytes)); }
    InboundFramer framer;
};

// A whole list packet cut inside an entry: count 5, one whole entry, six bytes of the second.
inline const Text kCutList = PacketWithBody("000B0067", "00000000"
                                                        "00000022"
                                                        "000000010001E24000000000"
                                                        "0005"
                                                        "000000020010000100000001"
                                                        "0A01"
                                                        "000003DD0010");

} // namespace xy::test
