#pragma once

// Credit farming: announce a mini-game to the zone server, wait as long as one play of it takes,
// claim its award from the game site, and again, cycle after cycle, until the player stops.
//
//   CreditFarm farm(ctx, log, {.gameSite = ..., .webApiHost = ...}, hooks);
//   farm.Start("2017");   // the window thread, after the travel to the project's map
//   farm.Stop();          // the running cycle ends at its next one-second check
//
// Only one cycle runs at a time: a start while the previous run's cycle is still going (a stop
// and a start within one second) takes that cycle over instead of starting a second one beside it.

#include "auto/award_answer.h"
#include "game/run_context.h"
#include "session/status_log.h"

#include <functional>
#include <memory>

namespace xy {

// The mini-games of the credit window's list 组件_列表_学分, slots 0 to 2.
struct CreditProject {
    const char* mapId;  // decimal map number to travel to
    const char* gameId; // decimal game id
};

// The project of a list slot, or null for the blank slot (and any other).
const CreditProject* CreditProjectAt(int slot);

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
    // Called on a cycle's worker thread; whoever shows them hands them to the window thread.
    struct Hooks {
        std::function<void(int round)> progress;         // after each one-second wait
        std::function<void(const CreditTotals&)> totals; // after each award
        std::function<void()> loginLost;                 // the renewed zone login came back empty
    };

    // ctx and log must outlive this farm; a cycle that is still running when the farm goes away
    // stops touching them and ends by itself.
    CreditFarm(RunContext& ctx, StatusLog& log, Settings settings, Hooks hooks);
    ~CreditFarm();
    CreditFarm(const CreditFarm&) = delete;
    CreditFarm& operator=(const CreditFarm&) = delete;

    // Starts farming the game, or hands it to the cycle that is still running. Any thread.
    void Start(const Text& gameId);
    // The running cycle logs "刷学分停止" at its next check and claims nothing.
    void Stop();
    bool Running() const;
    CreditTotals Totals() const;
    // How many cycle workers exist right now (0 or 1).
    int Workers() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace xy
