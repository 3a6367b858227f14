#pragma once

// The client's command line:
// xingye [--workdir DIR] [--config FILE] [--screenshots DIR] [--capture DIR] [--packet-log FILE]
//        [--start wild [--monster WHICH] [--skill WHICH] | --start temple [--method WHICH]
//        [--pet NAME] | --start credit [--project WHICH] | --start plan] [--unattended] [--help]
//        [--version]
// xingye --push-test [--workdir DIR]
// It is read before anything needs a display, so that the help, the version and a wrong command
// line are answered on a machine without one. xingye-headless reads the same line.

#include "plan/plan_task.h"
#include "util/command_help.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace xy::app {

inline constexpr int kMaxCascade = 99;

struct CommandLine {
    QString workdir;       // --workdir: replaces the default working folder
    QString configFile;    // --config: replaces <working folder>/config.ini
    QString screenshotDir; // --screenshots: save a picture of every window there and end
    QString captureDir;    // --capture: pictures of the sign-in and logged-in windows, then end
    QString packetLogFile; // --packet-log: every packet both ways, secrets masked, into this file
    // --start: what to start once logged in ("wild", "temple", "credit", "plan" for the working
    // folder's plan, or empty), for wild with the monster and the skill by list position (1 is
    // the first) or by name; empty: the first listed. For temple the method (0 … 3 or a part of
    // its name, empty: 0) and the pet to level by name; for credit the project (0 … 2 or a part
    // of its name, empty: 0).
    QString startLoop;
    QString monster;
    QString skill;
    QString method;
    QString pet;
    QString project;
    // --push-test: send test to every push channel of the working folder, print the results, end
    bool pushTest = false;
    // --unattended: nobody is at the machine to answer a message box.
    bool unattended = false;
    bool help = false;
    // --forget-sign-in: delete the working folder's kept sign-in and browser profile, then end
    // (no window, no display needed).
    bool forgetSignIn = false;
    bool version = false;
    // --sign-in-only: the sign-in window, the sign-in kept in the working folder, the end (for a
    // client on a machine where nobody can sign in).
    bool signInOnly = false;
    // --exit-when-sign-in-needed: nobody here can sign in: end with ExitSignInNeeded instead of
    // waiting for a sign-in file.
    bool exitWhenSignInNeeded = false;
    // --cascade: how many steps to the lower right the main window opens while it has no place
    // of its own yet (the accounts window gives each client its own), 0 … kMaxCascade.
    int cascade = 0;
    QString error; // not empty when the arguments could not be understood

    // Started by a scheduler or a service, or told so: no message box waits for a click.
    bool NobodyToClick() const { return unattended || !startLoop.isEmpty(); }
};

// arguments[0] is the program.
CommandLine ParseCommandLine(const QStringList& arguments);
// The loop that --start wild, temple or credit asks for, with its choices; none for --start plan
// or no --start.
std::optional<plan::PlanTask> StartTask(const CommandLine& commandLine);
// The help of xingye, with its options and exit codes.
CommandHelp ClientCommandHelp();
QString CommandLineHelp();

} // namespace xy::app
