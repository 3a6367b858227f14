/*
 * Gives every test a fresh window registry whose positions live in memory and whose end requests
 * are collected as exit codes. SetUp hands the registry a pointer to the positions and routes its
 * endRequested signal into endCodes; a test opens windows through OpenMain or the registry and
 * then checks those members. TearDown destroys the registry first and runs the pending deletions
 * after it, while the members its callbacks use still exist.
 */
#pragma once

// A window registry with positions in memory and the ends of the program it asks for.

#include "test_positions.h"

#include "ui/captions.h"
#include "ui/controls/item_list.h"
#include "ui/credit_window.h"
#include "ui/fast_levelling_window.h"
#include "ui/map_window.h"
#include "ui/pet_bag_window.h"
#include "ui/sign_in_window.h"
#include "ui/warehouse_window.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace xy::ui::behaviour_test {

using namespace Qt::StringLiterals;
using xy::ui::test::MemoryPositions;

// Runs the deferred deletions of windows whose close was granted.
inline void DeliverDeletes() {
    // The null receiver means every object. Without this call the deletions would wait for an
    // event loop, which these tests do not run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class WindowBehaviour : public testing::Test {
protected:
    void SetUp() override {
        windows = std::make_unique<WindowRegistry>(
            WindowRegistry::Options{u"星野王国挂机助手"_s, &positions});
        QObject::connect(windows.get(), &WindowRegistry::endRequested,
                         [this](int code) { endCodes.push_back(code); });
    }
    void TearDown() override {
        windows.reset();
        DeliverDeletes();
    }

    MainWindow* OpenMain() {
        MainWindow* main = windows->OpenMainWindow();
        // The check reads the member at each call, so a test may change trayAvailable before or
        // after opening the window.
        main->SetNotificationAreaCheck([this] { return trayAvailable; });
        return main;
    }

    // Declared before the registry, which holds a pointer to it, and therefore destroyed after it.
    MemoryPositions positions;
    std::unique_ptr<WindowRegistry> windows;
    std::vector<int> endCodes;
    bool trayAvailable = true;
};

} // namespace xy::ui::behaviour_test
