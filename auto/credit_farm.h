#pragma once

// Credit farming: announce a mini-game to the zone server, wait as long as one play of it takes,
// claim its award from the game site, and again, cycle after cycle, until the player stops.
//
//   CreditFarm farm(ctx, log, {.gameSite = ..., .webApiHost = ...}, hooks);
//   farm.Start("2017");   // the window thread, after the travel to the project's map
//   farm.Stop();          // the running cycle ends at its next one-second check
//
// The cycles are the runs of a loop of their own (LoopRunner), each checked once a second: a stop
// ends the cycle at its next check without claiming its award. Only one cycle runs at a time: a
// start while the previous run's cycle is still going (a stop and a start within one second)
// takes that cycle over, which is dropped for a fresh one, instead of starting a second beside it.
// The award and a renewed zone login are called on workers of their own that the program's end
// does not wait for.

#include "auto/award_answer.h"
#include "auto/loop_runner.h"
#include "game/run_context.h"
#include "session/status_log.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace xy {

// The mini-games of the credit window's list 组件_列表_学分, slots 0 to 2.
struct CreditProject {
    const char* mapId;  // decimal map number to travel to
    const char* gameId; // decimal game id
};

// The project of a list slot, or null for the blank slot (and any other).
const CreditProject* CreditProjectAt(int slot);
// The projects of the list; the blank "no choice" slot comes after them.
inline constexpr int kCreditProjectCount = 3;

inline constexpr int kCreditRoundsPerCycle = 38;

// "00000000000000040000" + the game id in hexadecimal, 4 digits.
Text CreditCycleStartBody(const Text& gameId);
// The same for every project.
inline constexpr char kCreditCycleEndBody[] = "00000071000000020801";

class CreditFarm {
public:
    struct Settings {
        Text gameSite;              // host (and port) of the award call
        Text webApiHost;            // host of the zone login that a failed award renews
        int httpTimeoutSeconds = 0; // 0: the HTTP routine's default
    };
    // Called on the cycles' worker thread; whoever shows them hands them to the window thread.
    struct Hooks {
        std::function<void(int round)> progress;         // after each one-second wait
        std::function<void(const CreditTotals&)> totals; // after each award
        std::function<void()> loginLost;                 // the renewed zone login came back empty
    };

    // Lives on the window thread; ctx, log and state must outlive this farm. The state is the
    // loop's run state as the credit model keeps it (null: the farm keeps its own). Going away
    // ends the cycle in progress within its pause and does not wait for an award call in
    // progress.
    CreditFarm(RunContext& ctx, StatusLog& log, Settings settings, Hooks hooks,
               LoopState* state = nullptr);
    ~CreditFarm();
    CreditFarm(const CreditFarm&) = delete;
    CreditFarm& operator=(const CreditFarm&) = delete;

    // Starts farming the game, or hands it to the cycle that is still running. Window thread.
    // continueCounts: see LoopRunner::Start.
    void Start(const Text& gameId, bool continueCounts = false);
    // The state becomes stopping; the running cycle logs "刷学分停止" at its next check and
    // claims nothing.
    void Stop();
    bool Running() const;
    CreditTotals Totals() const;
    // How many cycle workers exist right now (0 or 1).
    int Workers() const;
    // The loop that plays the cycles.
    LoopRunner& Runner() { return m_runner; }

private:
    enum class CycleEnd {
        Closed,    // award claimed, end message sent
        Stopped,   // a check found farming stopped ("刷学分停止" logged)
        TakenOver, // a check found a new start: a fresh cycle follows
        Cut,       // a check found the connection down: abandoned
        Ending,    // the program is ending
        LoginLost, // the renewed zone login gave no key
    };

    bool PlayRun(RunControl& run);
    CycleEnd PlayCycle(RunControl& run);
    CycleEnd ClaimAward(RunControl& run, const Text& gameId);
    // The zone login again, for a new login key, award query tail and session prefix.
    CycleEnd RenewLogin(RunControl& run);
    void WaitForConnection(RunControl& run);
    void LogStop();
    void OnLoopStopped();

    RunContext& m_ctx;
    StatusLog& m_log;
    Settings m_settings;
    Hooks m_hooks;

    mutable std::mutex m_mutex; // guards the members below
    int m_generation = 0;       // a new one for every start
    Text m_gameId;
    CreditTotals m_totals;

    // Whether this stop's line (or the lost login) has been written by the cycle already.
    std::atomic<bool> m_endLogged{false};
    LoopRunner m_runner; // last: its worker is ended before the rest goes
};

} // namespace xy
