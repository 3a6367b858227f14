/*
 * Turns battle tables into sent messages. The factories send nothing themselves: each returns a
 * closure holding its own copy of the arguments, which runs when ScriptPlayer reaches its step and
 * takes the context from the player. A false from a message or a pause passes up through both Play
 * methods and ends the whole script, whereas the battle-over flag ends just the current block.
 */
#include "battle_script.h"

#include "battle_messages.h"
#include "util/delay.h"

namespace xy {

Block Once(std::vector<Step> steps) {
    return Block{std::move(steps), 1, false};
}

Block WhileBattleGoesOn(int times, std::vector<Step> steps) {
    return Block{std::move(steps), times, true};
}

Message PreBattle(int pets) {
    return [pets](ScriptPlayer& player) {
        return SendPreBattleRequest(player.Context(), pets, player.StopToken());
    };
}

Message BattleRequest(std::uint16_t species) {
    return [species](ScriptPlayer& player) {
        SendBattleRequest(player.Context(), species);
        return true;
    };
}

Message BattleRequest(std::function<std::optional<std::uint16_t>()> species) {
    return [species = std::move(species)](ScriptPlayer& player) {
        const auto code = species();
        if (code)
            SendBattleRequest(player.Context(), *code);
        // Ending the script here keeps the steps that follow from being sent for a battle that was
        // not requested.
        return code.has_value();
    };
}

Message FollowUp() {
    return [](ScriptPlayer& player) {
        SendBattleFollowUp(player.Context());
        return true;
    };
}

Message Action(int kind, int position, std::uint16_t operand) {
    return [=](ScriptPlayer& player) {
        SendBattleAction(player.Context(), kind, position, operand);
        return true;
    };
}

Message Action(int kind, int position, std::function<std::optional<std::uint16_t>()> operand) {
    return [=, operand = std::move(operand)](ScriptPlayer& player) {
        if (const auto value = operand())
            SendBattleAction(player.Context(), kind, position, *value);
        // Unlike a missing species, a missing operand skips just this message: the step's pause
        // still runs and the script goes on.
        return true;
    };
}

Message Turn() {
    return [](ScriptPlayer& player) {
        SendTurnMessage(player.Context());
        return true;
    };
}

Message Packet(Command command, Text body) {
    return [command, body = std::move(body)](ScriptPlayer& player) {
        player.Context().sender.SendPacket(CommandHeader(command), body);
        return true;
    };
}

Message Do(std::function<void(RunContext&)> work) {
    return [work = std::move(work)](ScriptPlayer& player) {
        work(player.Context());
        return true;
    };
}

ScriptPlayer::ScriptPlayer(RunContext& ctx, std::stop_token stop)
    : m_ctx(ctx), m_stop(std::move(stop)) {}

bool ScriptPlayer::Play(const Script& script) {
    for (const Block& block : script)
        if (!Play(block))
            return false;
    return true;
}

bool ScriptPlayer::Play(const Block& block) {
    for (int time = 0; time < block.times; ++time) {
        // Tested between repetitions, not between steps: if the flag is set during the first step
        // of pass 2, the rest of pass 2 is still played and pass 3 is not. Returning true lets the
        // next block follow.
        if (block.whileBattleGoesOn && m_ctx.automation.battleOver.load() != 0)
            return true;
        for (const Step& step : block.steps) {
            if (m_stop.stop_requested() || ConnectionDown())
                return false;
            // A step without a message is a plain pause.
            if (step.message && !step.message(*this))
                return false;
            if (!Pause(step.pauseMs))
                return false;
        }
    }
    // A block with no steps or with times below 1 gets here without a look at the token, so it is
    // tested once more.
    return !m_stop.stop_requested();
}

bool ScriptPlayer::Pause(int milliseconds) {
    // A lost connection does not shorten the pause; it is noticed when the pause is over.
    return Delay(milliseconds, m_stop) && !ConnectionDown();
}

bool ScriptPlayer::ConnectionDown() const {
    return m_ctx.automation.connectionDown.load() != 0;
}

} // namespace xy
