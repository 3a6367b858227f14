#pragma once

// Battles as data. A script is a list of blocks; a block plays its steps once, or up to a number
// of times while the battle goes on (the battle-over flag tested before each time, the first 1
// ends the block). A step sends one message and then pauses. One player plays every script, so
// the loops differ only in their tables:
//
//   const Script script = {
//       Once({{PreBattle(2), 800}, {BattleRequest(0x00F0), 400}, {Action(1, 2, 0x012E), 6000}}),
//       WhileBattleGoesOn(4, {{Turn(), 200}, {Action(1, 2, 0x012E), 600}}),
//   };
//   ScriptPlayer player(ctx, stopToken);
//   player.Play(script); // false: stopped early because the program is ending
//
// Scripts are played on a worker thread (see LoopRunner); every pause goes through Delay on the
// scaled clock and ends early only when the program is ending.

#include "game/run_context.h"
#include "net/command_codes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

namespace xy {

class ScriptPlayer;

// Sends one message (or the pre-battle request, which pauses between its per-pet forms). Returns
// false to end the script: the program is ending, or the message has nothing to send.
using Message = std::function<bool(ScriptPlayer&)>;

struct Step {
    Message message;
    int pauseMs = 0; // after the message
};

struct Block {
    std::vector<Step> steps;
    int times = 1;
    bool whileBattleGoesOn = false; // test the battle-over flag before each time
};

using Script = std::vector<Block>;

// The steps, played once.
Block Once(std::vector<Step> steps);
// The steps, at most times times, each time only while the battle-over flag is 0.
Block WhileBattleGoesOn(int times, std::vector<Step> steps);

// The messages of the battle tables.
Message PreBattle(int pets);                                   // SendPreBattleRequest
Message BattleRequest(std::uint16_t species);                  // 0x000B0001
Message FollowUp();                                            // 0x000B0002
Message Action(int kind, int position, std::uint16_t operand); // 0x000B0003
Message Turn();                                                // 0x000B0006
Message Packet(Command command, Text body);                    // any other message
// A battle action whose operand is read when the step is played (the wild loop's skill code,
// taken again from the first pet's record before every repetition); nothing is sent when it
// yields none.
Message Action(int kind, int position, std::function<std::optional<std::uint16_t>()> operand);
// A battle request whose species is read when the step is played (the wild loop's monster, taken
// from the scene's list as it stands then); without one nothing is sent and the script ends.
Message BattleRequest(std::function<std::optional<std::uint16_t>()> species);
// Anything else a run does between two pauses (travel, a log line); it must not block.
Message Do(std::function<void(RunContext&)> work);

class ScriptPlayer {
public:
    // stop is requested when the program ends; a default token never stops.
    explicit ScriptPlayer(RunContext& ctx, std::stop_token stop = {});

    // Plays every block in order. Returns false when stopped early: the program is ending, or
    // the zone connection is down (nothing more is sent for a run that a lost connection cut).
    bool Play(const Script& script);
    bool Play(const Block& block);
    // A pause of the script; false when stopped early or when the connection went down meanwhile.
    bool Pause(int milliseconds);
    // Whether the zone connection is down (see AutomationState::connectionDown).
    bool ConnectionDown() const;

    RunContext& Context() { return m_ctx; }
    std::stop_token StopToken() const { return m_stop; }

private:
    RunContext& m_ctx;
    std::stop_token m_stop;
};

} // namespace xy
