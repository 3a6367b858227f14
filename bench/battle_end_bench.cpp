// What a battle's end costs the window thread with the pet bag window open: the battle-over
// notice, then the bag list it asks for, up to the six pictures shown. The pictures are large
// (2000 × 2000 pixels, as a resource server may send them) and come from the picture cache.
//
// "Time" is the wall time from the notice to the pictures shown (it includes the worker that
// reads the cache); "CPU" is the window thread's own CPU time. The first case shows a bag of other
// pets each time (each picture read and decoded, as every list was before the pictures were kept);
// the second the same pets again, as after every battle.

#include "bind/pet_bag_binding.h"
#include "net/command_codes.h"
#include "net/packet_codec.h"
#include "play/pet_bag_controller.h"
#include "session/packet_dispatcher.h"
#include "session/status_log.h"
#include "sim/messages.h"
#include "ui/pet_bag_window.h"
#include "ui/window_registry.h"
#include "web/pet_picture_cache.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr std::uint32_t kPrefix = 0x0001E240;

QByteArray NoisePng(int side, quint32 seed) {
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 90);
    return bytes;
}

xy::Text Hex(const QByteArray& bytes) {
    return bytes.toHex().toUpper().toStdString();
}

struct BattleEnd {
    explicit BattleEnd(quint32 pictureSeed) {
        ctx.reference.LoadReferenceData(xy::ReferenceText());
        windows = std::make_unique<xy::ui::WindowRegistry>(
            xy::ui::WindowRegistry::Options{QStringLiteral("bench"), nullptr, false});
        windows->OpenMainWindow();
        controller = std::make_unique<xy::play::PetBagController>(
            ctx, model, dispatcher.Routes(),
            xy::play::PetBagController::Options{folder.path(), "http://127.0.0.1:9"}, wildModel);
        binding = std::make_unique<xy::bind::PetBagBinding>(*controller, model, *windows);
        windows->Open(xy::ui::WindowKind::PetBag, true);

        for (int list = 0; list < 2; ++list) {
            std::vector<xy::sim::Pet> pets;
            for (int i = 0; i < 6; ++i) {
                xy::sim::Pet pet;
                pet.species = static_cast<std::uint16_t>(240 + 10 * list + i);
                pet.level = 12;
                pet.skills = {{0x012E, 30}};
                pets.push_back(pet);
                QFile file(xy::PetPictureCachePath(folder.path(), std::to_string(pet.species)));
                file.open(QIODevice::WriteOnly);
                file.write(NoisePng(1500, pictureSeed + static_cast<quint32>(10 * list + i)));
            }
            bagLists[list] = Hex(xy::sim::BuildPetBagList(kPrefix, pets));
        }
        battleOver = xy::ConcatTexts(xy::CommandHeader(xy::Command::BattleOver), "0001E240",
                                     "0000000000000000");
    }

    // The notice and a list, then the event loop until the pictures are shown.
    void Play(int list = 0) {
        QEventLoop loop;
        QObject::connect(controller.get(), &xy::play::PetBagController::picturesShown, &loop,
                         &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        dispatcher.OnPacketText(battleOver);
        dispatcher.OnPacketText(bagLists[list]);
        loop.exec();
    }

    QTemporaryDir folder;
    xy::RunContext ctx;
    xy::StatusLog log;
    xy::PetBagModel model{ctx};
    xy::WildBattleModel wildModel;
    xy::PacketDispatcher dispatcher{{ctx.automation.battleOver, ctx.automation.suspended,
                                     ctx.automation.petBagBusy, ctx.automation.warehouseBusy},
                                    ctx.sender,
                                    log};
    std::unique_ptr<xy::ui::WindowRegistry> windows;
    std::unique_ptr<xy::play::PetBagController> controller;
    std::unique_ptr<xy::bind::PetBagBinding> binding;
    xy::Text bagLists[2];
    xy::Text battleOver;
};

void BM_BattleEndOtherPets(benchmark::State& state) {
    BattleEnd bench(1);
    int list = 0;
    for (auto _ : state) {
        list = 1 - list;
        bench.Play(list);
    }
}
BENCHMARK(BM_BattleEndOtherPets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_BattleEndSamePictures(benchmark::State& state) {
    BattleEnd bench(1);
    bench.Play();
    for (auto _ : state)
        bench.Play();
}
BENCHMARK(BM_BattleEndSamePictures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
