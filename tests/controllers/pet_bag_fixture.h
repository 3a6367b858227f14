#pragma once

// The pet bag window with its controller on the game simulator, shared by the pet bag tests.

#include "bind/pet_bag_binding.h"
#include "bind/warehouse_binding.h"
#include "bind/wild_battle_binding.h"
#include "game/online_time_packets.h"
#include "game/pet_request_packets.h"
#include "net/packet_codec.h"
#include "play/pet_bag_controller.h"
#include "play/warehouse_controller.h"
#include "play/wild_battle_controller.h"
#include "session/zone_client.h"
#include "tests/session/fake_shell.h"
#include "tests/sim/sim_test_support.h"
#include "tests/support/loopback_http_server.h"
#include "ui/controls/item_list.h"
#include "ui/controls/list_view.h"
#include "ui/controls/picture_box.h"
#include "ui/message_box.h"
#include "ui/pet_bag_window.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"
#include "util/delay.h"
#include "util/gbk.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace xy::pet_bag_test {

using namespace std::chrono_literals;

inline constexpr std::uint32_t kPlayerDetails = 0x00030015;
inline constexpr std::uint32_t kPetBagList = 0x000B0069;
inline constexpr std::uint32_t kSkillCandidates = 0x000B000D;
inline constexpr std::uint32_t kMakeFirst = 0x000B000C;
inline constexpr std::uint32_t kStorePet = 0x000B0014;
inline constexpr std::uint32_t kReplaceSkill = 0x000B000E;
inline constexpr std::uint32_t kWarehouseList = 0x000B0067;
inline constexpr std::uint32_t kOnlineTime = 0x00030033;
inline constexpr double kTimeScale = 0.1;
inline constexpr int kWait = 5000;

// Pauses are checked from the press of the button, which comes before the first packet: the
// simulator may read two packets late and at once when the machine is busy, never early.

class PetBagOnSimulator : public testing::Test {
protected:
    void SetUp() override {
        SetTimeScale(kTimeScale);
        ui::SetMessageHook([this](const ui::MessageRequest& request) {
            messages << request.text;
            return true;
        });
        simulator = std::make_unique<sim::Simulator>();
        // On a thread of its own, so that its record times the packets as they arrive.
        ASSERT_TRUE(simulator->StartInThread()) << simulator->ErrorText().toStdString();
        const QByteArray key = sim::test::ZoneLoginKey(*simulator, sim::test::SignIn(*simulator));
        ASSERT_FALSE(key.isEmpty());
        ctx.reference.LoadReferenceData(ReferenceText());
        ctx.reference.SetExperienceTable(ExperienceTable());
        ctx.session.Replace({.loginKey = BytesToHex(key.toStdString()),
                             .accountNumber = "123456",
                             .sessionPrefix = "0001E240",
                             .awardQueryTail = {}});
        ctx.selectedSlot = 1;

        windows = std::make_unique<ui::WindowRegistry>(
            ui::WindowRegistry::Options{QStringLiteral("test"), nullptr, false});
        ui::MainWindow* main = windows->OpenMainWindow();
        ZoneSettings settings;
        settings.zoneHost = "127.0.0.1";
        settings.zoneDomain = simulator->Options().zoneDomain.toStdString();
        settings.zonePort = simulator->ZonePort();
        zone = std::make_unique<ZoneClient>(ctx, settings, log, shell, main->RefreshTimer());
        // The "刷野" window shows the skills that the bag list hands its model.
        wildBattle = std::make_unique<play::WildBattleController>(ctx, wildModel, log);
        wildBinding = std::make_unique<bind::WildBattleBinding>(*wildBattle, *windows);
        // The warehouse behind 入库: its list requests go through the warehouse's limit.
        warehouse = std::make_unique<play::WarehouseController>(
            ctx, warehouseModel,
            play::WarehouseController::Options{pictures.path(), simulator->WebBase().toStdString(),
                                               &log});
        warehouseView =
            std::make_unique<bind::WarehouseBinding>(*warehouse, warehouseModel, *windows);
        warehouse->Attach(zone->Routes());
        MakeController();
        // The login is over once the player details have come back; the server's packets after
        // them then arrive one by one.
        bool detailsRead = false;
        zone->Routes().onPlayerDetails = [&detailsRead](xy::Text) { detailsRead = true; };
        ASSERT_TRUE(zone->ConnectBuiltInZone());
        ASSERT_TRUE(QTest::qWaitFor([&] { return detailsRead; }, kWait));
        zone->Routes().onPlayerDetails = {};
        // The online-time requests are this test's markers (see FramesSentSoFar).
        main->RefreshTimer()->stop();
    }

    // The bag's controller and its window's binding, as the client joins them to the warehouse.
    void MakeController(Text pictureServer = {}) {
        controller = std::make_unique<play::PetBagController>(
            ctx, model, zone->Routes(),
            play::PetBagController::Options{
                pictures.path(),
                pictureServer.empty() ? simulator->WebBase().toStdString() : pictureServer},
            wildModel);
        binding = std::make_unique<bind::PetBagBinding>(*controller, model, *windows);
        QObject::connect(controller.get(), &play::PetBagController::warehouseListWanted,
                         warehouse.get(), &play::WarehouseController::AskForChangedList);
    }

    void TearDown() override {
        binding.reset();
        controller.reset();
        warehouseView.reset();
        warehouse.reset();
        wildBinding.reset();
        wildBattle.reset();
        zone.reset();
        windows.reset();
        ui::SetMessageHook({});
        SetTimeScale(1.0);
    }

    ui::MainWindow* Main() const { return windows->Main(); }
    ui::PetBagWindow* Bag() const { return windows->PetBag(); }

    // The main window's "宠物背包", then the list with its pictures and slot 1's candidates.
    void OpenBag() {
        QSignalSpy pictures(controller.get(), &play::PetBagController::picturesShown);
        QTest::mouseClick(Main()->PetBagButton(), Qt::LeftButton);
        ASSERT_NE(Bag(), nullptr);
        ASSERT_TRUE(pictures.wait(kWait));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Bag()->CandidateList()->RowCount() == 3; }));
    }

    // Everything the client sent before this call has arrived once the marker has: the server
    // reads one connection in order.
    std::vector<sim::ZoneFrame> FramesSentSoFar() {
        const std::size_t markers = simulator->FramesWithCommand(kOnlineTime).size();
        RequestOnlineTime(ctx.sender);
        EXPECT_TRUE(simulator->WaitForFrameCount(kOnlineTime, markers + 1, kWait));
        return simulator->Frames();
    }

    std::size_t Count(std::uint32_t command) {
        std::size_t n = 0;
        for (const sim::ZoneFrame& frame : FramesSentSoFar())
            n += frame.command == command ? 1 : 0;
        return n;
    }

    QString Text(const char* name) const {
        auto* label = Bag()->findChild<QLabel*>(QString::fromUtf8(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    QTemporaryDir pictures;
    std::unique_ptr<sim::Simulator> simulator;
    RunContext ctx;
    StatusLog log;
    test::FakeShell shell;
    WildBattleModel wildModel;
    std::unique_ptr<ui::WindowRegistry> windows;
    std::unique_ptr<ZoneClient> zone;
    std::unique_ptr<play::WildBattleController> wildBattle;
    std::unique_ptr<bind::WildBattleBinding> wildBinding;
    PetBagModel model{ctx};
    WarehouseModel warehouseModel;
    std::unique_ptr<play::WarehouseController> warehouse;
    std::unique_ptr<bind::WarehouseBinding> warehouseView;
    std::unique_ptr<play::PetBagController> controller;
    std::unique_ptr<bind::PetBagBinding> binding;
    QStringList messages;
};

} // namespace xy::pet_bag_test
