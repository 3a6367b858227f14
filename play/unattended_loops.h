#pragma once

// The three loops under unattended play, as every client joins them (with windows or without):
// each loop's stops and stop conditions are watched, each goes on with what it ran once the client
// is back, credit farming is stopped when the connection is lost for good, and a login that
// farming's award call lost is renewed as a lost connection is.

namespace xy::play {

class CreditFarmingController;
class FastLevellingController;
class UnattendedPlayController;
class WildBattleController;

// Everything given must outlive unattended's use of it.
void JoinLoopsToUnattendedPlay(UnattendedPlayController& unattended, WildBattleController& wild,
                               FastLevellingController& fast, CreditFarmingController& credit);

} // namespace xy::play
