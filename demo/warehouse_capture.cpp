/*
 * Chains two polls and a short timer: rows listed, first pet viewed, then a pause before the
 * picture. The callbacks ask the registry for the window again, since it may be gone by then, and
 * a poll that runs out after about five seconds goes on to the next step all the same.
 */
#include "warehouse_capture.h"

#include "demo/capture_wait.h"
#include "ui/controls/list_view.h"
#include "ui/warehouse_window.h"
#include "ui/window_registry.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace xy::app {

void CaptureWarehouse(ui::WindowRegistry& windows,
                      std::function<void(QWidget*, const QString&)> save,
                      std::function<void()> done) {
    ui::MainWindow* main = windows.Main();
    if (main == nullptr) {
        done();
        return;
    }
    if (!windows.Exists(ui::WindowKind::Warehouse))
        main->WarehouseButton()->click();
    ui::WindowRegistry* all = &windows;
    auto warehouse = [all] { return all->Warehouse(); };
    WhenReady(
        all, [warehouse] { return warehouse() && warehouse()->StoredPets()->RowCount() > 0; },
        [=] {
            ui::WarehouseWindow* window = warehouse();
            if (window == nullptr) {
                done();
                return;
            }
            // The row has to be selected before the menu action, which is triggered without naming
            // a pet.
            window->StoredPets()->SelectRow(0);
            window->MenuItem(QStringLiteral("查看"))->trigger();
            // A first skill name that is no longer empty is the sign that the pet's details are
            // in.
            WhenReady(
                all,
                [warehouse] { return warehouse() && !warehouse()->SkillName(1)->text().isEmpty(); },
                [=] {
                    // A moment for the picture to be painted.
                    QTimer::singleShot(300, all, [=] {
                        if (ui::WarehouseWindow* shown = warehouse())
                            save(shown, QStringLiteral("warehouse-window"));
                        done();
                    });
                });
        });
}

} // namespace xy::app
