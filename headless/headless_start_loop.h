#pragma once

// --start for a client without windows: the loop, with its choices, or the plan starts once
// logged in, through the one starter; a failure is said in the status log (which stderr
// repeats). After the game's over-use notice a --start wild waits the hour out and fights on.

#include "app/command_line.h"

#include <QObject>

#include <memory>

namespace xy::headless {

class HeadlessClient;

// False when --start plan names a plan that cannot run (each problem said): the start ends.
bool CheckPlanStart(HeadlessClient& client, const app::CommandLine& commandLine);
// What keeps the start's wait alive for the run (null without --start); client must outlive it.
std::unique_ptr<QObject> StartOnceLoggedIn(HeadlessClient& client,
                                           const app::CommandLine& commandLine);

} // namespace xy::headless
