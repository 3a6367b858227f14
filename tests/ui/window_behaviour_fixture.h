#pragma once

// A window registry with positions in memory and a recorded end of the program.

#include "test_positions.h"

#include "ui/captions.h"
#include "ui/controls/item_list.h"
#include "ui/credit_window.h"
#include "ui/end_program.h"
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class WindowBehaviour : public testing::Test {
protected:
    void SetUp() override {
        SetEndProgramHandler([this](int code) { endCodes.push_back(code); });
        windows = std::make_unique<WindowRegistry>(
            WindowRegistry::Options{u"星野王国挂机助手"_s, &positions});
    }
    void TearDown() override {
        windows.reset();
        DeliverDeletes();
        SetEndProgramHandler({});
    }

    MainWindow* OpenMain() {
        MainWindow* main = windows->OpenMainWindow();
        main->SetNotificationAreaCheck([this] { return trayAvailable; });
        return main;
    }

    MemoryPositions positions;
    std::unique_ptr<WindowRegistry> windows;
    std::vector<int> endCodes;
    bool trayAvailable = true;
};

} // namespace xy::ui::behaviour_test
