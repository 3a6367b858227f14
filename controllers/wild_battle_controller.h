#pragma once

// The wild battle loop behind the window "刷野": the start click checks the two choices, disables
// both group boxes and starts the loop; the stop click lets the battle in progress finish. Each
// run reads the current monster and skill, fights one battle (auto/wild_battle.h) and goes on
// until the player stops the loop or the over-use notice suspends the account; then the window
// is idle again: both group boxes enabled, the caption "开    始", the step delay 0.
//
//   WildBattleController wild(ctx, windows, log);   // beside the windows, on the window thread
//
// The loop's runs play on a worker thread of their own (LoopRunner), so their pauses keep their
// length whatever the window thread is doing; destroying the wiring ends them at once.

#include "auto/loop_runner.h"
#include "auto/wild_battle.h"
#include "game/run_context.h"
#include "session/status_log.h"

#include <QObject>

#include <mutex>

namespace xy::ui {
class ClientWindow;
class WindowRegistry;
class ItemList;
enum class WindowKind;
} // namespace xy::ui

namespace xy::app {

class WildBattleController : public QObject {
    Q_OBJECT
public:
    // Everything given must outlive the wiring; it lives on the window thread.
    WildBattleController(RunContext& ctx, ui::WindowRegistry& windows, StatusLog& log,
                         QObject* parent = nullptr);
    ~WildBattleController() override;

    // The click on 按钮1: start, or the stop request.
    void OnWildStartClicked();

    const LoopRunner& Runner() const { return m_runner; }
    LoopRunner& Runner() { return m_runner; }

Q_SIGNALS:
    // The loop has stopped and the window is idle again.
    void loopStopped();

private:
    void OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window);
    void OnWindowGone();
    // The two current items, from any thread.
    WildChoice ReadChoice() const;
    void RestoreIdleWindow();

    RunContext& m_ctx;
    ui::WindowRegistry& m_windows;
    StatusLog& m_log;
    // The lists of the window that exists, for the worker; cleared before the window goes.
    mutable std::mutex m_listsMutex;
    ui::ItemList* m_monsters = nullptr;
    ui::ItemList* m_skills = nullptr;
    LoopRunner m_runner; // last: its worker is ended before the rest goes
};

} // namespace xy::app
