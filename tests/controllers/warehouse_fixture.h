#pragma once

// The warehouse window with its controller on the game simulator, shared by the warehouse tests.

#include "app/working_folder.h"
#include "bind/warehouse_binding.h"
#include "game/pet_request_packets.h"
#include "net/packet_codec.h"
#include "play/warehouse_controller.h"
#include "session/zone_client.h"
#include "tests/session/fake_shell.h"
#include "tests/sim/sim_test_support.h"
#include "tests/support/simulator_login.h"
#include "ui/controls/list_view.h"
#include "ui/controls/picture_box.h"
#include "ui/warehouse_window.h"
#include "ui/window_registry.h"
#include "util/delay.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace xy::warehouse_test {

using namespace std::chrono_literals;

inline constexpr std::uint32_t kPlayerDetails = 0x00030015;
inline constexpr std::uint32_t kBeforeTakeAlong = 0x000B000A;
inline constexpr std::uint32_t kStoredPetDetails = 0x000B0012;
inline constexpr std::uint32_t kTakeAlong = 0x000B0013;
inline constexpr std::uint32_t kReleasePet = 0x000B0015;
inline constexpr std::uint32_t kWarehouseList = 0x000B0067;
inline constexpr std::uint32_t kPetBagList = 0x000B0069;
inline constexpr int kWait = 10000;

class WarehouseOnSimulator : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(workRoot.isValid());
        folder = app::MakeWorkingFolder(workRoot.path());
        ASSERT_TRUE(app::CreateWorkingFolders(folder));
    }
    void TearDown() override {
        binding.reset();
        controller.reset();
        zone.reset();
        windows.reset();
        SetTimeScale(1.0);
    }

    void Start(sim::SimulatorOptions options = {}) {
        simulator = std::make_unique<sim::Simulator>(std::move(options));
        // On a thread of its own, so that its record times the frames as they arrive.
        ASSERT_TRUE(simulator->StartInThread()) << simulator->ErrorText().toStdString();
        const std::optional<ZoneSettings> login = test::PrepareSimulatorLogin(ctx, *simulator);
        ASSERT_TRUE(login.has_value());
        const ZoneSettings& settings = *login;

        windows = std::make_unique<ui::WindowRegistry>(
            ui::WindowRegistry::Options{QStringLiteral("test"), nullptr, false});
        main = windows->OpenMainWindow();
        zone = std::make_unique<ZoneClient>(ctx, settings, log, shell);
        controller = std::make_unique<play::WarehouseController>(
            ctx, model,
            play::WarehouseController::Options{folder.pictures, simulator->WebBase().toStdString(),
                                               &log});
        binding = std::make_unique<bind::WarehouseBinding>(*controller, model, *windows);
        controller->Attach(zone->Routes());
        ASSERT_TRUE(zone->ConnectBuiltInZone());
        ASSERT_TRUE(simulator->WaitForFrameCount(kPlayerDetails, 1, kWait));
    }

    // The picture cache file of a species number: cktp/<number>.jpg in the working folder.
    QString Cached(const char* number) const {
        return QDir(workRoot.path()).filePath(QStringLiteral("cktp/%1.jpg").arg(number));
    }

    ui::WarehouseWindow* Warehouse() const { return windows->Warehouse(); }
    ui::ListView* Rows() const { return Warehouse()->StoredPets(); }

    // Presses "仓库" and waits for the rows, and for the bag request that follows them while the
    // pet bag window exists.
    void OpenWarehouse(int expectedRows) {
        const std::size_t bagRequests = simulator->FramesWithCommand(kPetBagList).size();
        main->WarehouseButton()->click();
        ASSERT_NE(Warehouse(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Rows()->RowCount() == expectedRows; }, kWait))
            << Rows()->RowCount() << " rows";
        if (windows->Exists(ui::WindowKind::PetBag)) {
            ASSERT_TRUE(simulator->WaitForFrameCount(kPetBagList, bagRequests + 1, kWait));
        }
    }

    // What the client sends before a marker request has reached the simulator: TCP keeps the order,
    // so nothing sent earlier is still on its way.
    std::vector<sim::ZoneFrame> FramesUntilMarker() {
        const std::size_t before = simulator->FramesWithCommand(kWarehouseList).size();
        Warehouse()->MenuItem(QStringLiteral("刷新"))->trigger();
        EXPECT_TRUE(simulator->WaitForFrameCount(kWarehouseList, before + 1, kWait));
        return simulator->Frames();
    }

    // The frames from the first one with this command up to the marker, which is left out.
    static std::vector<sim::ZoneFrame> Between(const std::vector<sim::ZoneFrame>& frames,
                                               std::uint32_t command) {
        auto it = std::find_if(frames.begin(), frames.end(),
                               [&](const sim::ZoneFrame& f) { return f.command == command; });
        if (it == frames.end())
            return {};
        return std::vector<sim::ZoneFrame>(it, frames.end() - 1);
    }

    // Species (2 bytes) and first identifier (4 bytes), as the requests carry them.
    static QByteArray Address(const sim::Pet& pet) {
        return QByteArray::fromHex(QByteArray::number(pet.species, 16).rightJustified(4, '0') +
                                   QByteArray::number(pet.id1, 16).rightJustified(8, '0'));
    }

    int RowWithId(const sim::Pet& pet) const {
        const QString id = QStringLiteral("%1").arg(pet.id1, 8, 16, QLatin1Char('0')).toUpper();
        for (int row = 0; row < Rows()->RowCount(); ++row)
            if (Rows()->Cell(row, 4) == id)
                return row;
        return -1;
    }

    static std::vector<sim::Pet>::const_iterator Find(const std::vector<sim::Pet>& pets,
                                                      const sim::Pet& pet) {
        return std::find_if(pets.begin(), pets.end(),
                            [&](const sim::Pet& p) { return p.id1 == pet.id1; });
    }

    QTemporaryDir workRoot;
    app::WorkingFolder folder;
    std::unique_ptr<sim::Simulator> simulator;
    RunContext ctx;
    StatusLog log;
    test::FakeShell shell;
    std::unique_ptr<ui::WindowRegistry> windows;
    ui::MainWindow* main = nullptr;
    std::unique_ptr<ZoneClient> zone;
    WarehouseModel model;
    std::unique_ptr<play::WarehouseController> controller;
    std::unique_ptr<bind::WarehouseBinding> binding;
};

} // namespace xy::warehouse_test
