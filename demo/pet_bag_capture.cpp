/*
 * Takes two pictures by chaining two WhenReady polls on the event loop, the second started inside
 * the first one's continuation. A continuation also runs when its 50 polls are used up, so it
 * looks the window up again and tests it before use, and done is reached even if nothing ever
 * loaded.
 */
#include "pet_bag_capture.h"

#include "demo/capture_wait.h"
#include "ui/controls/list_view.h"
#include "ui/controls/picture_box.h"
#include "ui/pet_bag_window.h"
#include "ui/window_registry.h"

#include <QLabel>
#include <QPushButton>

namespace xy::app {

void CapturePetBag(ui::WindowRegistry& windows, std::function<void(QWidget*, const QString&)> save,
                   std::function<void()> done) {
    ui::MainWindow* main = windows.Main();
    if (main == nullptr) {
        done();
        return;
    }
    if (!windows.Exists(ui::WindowKind::PetBag))
        main->PetBagButton()->click();
    ui::WindowRegistry* all = &windows;
    // Looked up anew on each use, because the window may be gone by the time a later poll runs.
    auto bag = [all] { return all->PetBag(); };
    auto picturesShown = [bag] {
        ui::PetBagWindow* window = bag();
        if (window == nullptr || window->PetNameLabel()->text().isEmpty())
            return false;
        // Slots count from 1. With fewer than six pictures this stays false, and the wait ends
        // after 50 polls of 100 ms, about five seconds.
        for (int slot = 1; slot <= 6; ++slot) {
            if (!window->SlotPicture(slot)->HasPicture())
                return false;
        }
        return true;
    };
    WhenReady(all, picturesShown, [=] {
        ui::PetBagWindow* window = bag();
        if (window == nullptr) {
            done();
            return;
        }
        window->show();
        window->raise();
        save(window, QStringLiteral("pet-bag-window"));
        window->ReplaceSkillButton()->click();
        WhenReady(
            all, [bag] { return bag() && bag()->CandidateList()->RowCount() > 0; },
            [=] {
                if (ui::PetBagWindow* wide = bag()) {
                    wide->CandidateList()->SelectRow(0);
                    save(wide, QStringLiteral("pet-bag-candidates"));
                    wide->ReplaceSkillButton()->click();
                }
                done();
            });
    });
}

} // namespace xy::app
