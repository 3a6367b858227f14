#pragma once

// xingye-ctl bundle DIR [-o FILE.zip] [--since 24h]: the diagnostics bundle of a working folder
// (diag/bundle.h), with the running client's status when one answers within a moment. Without -o
// the zip is written in the current folder as xingye-diag-<folder>-<time>.zip.
//
// Exit codes: 0 written, 1 the zip could not be written, 2 a usage error.

#include "control/control_client.h"
#include "ctl/ctl_command.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace xy::ctl {

// How long a running client is given to tell its status for the bundle.
inline constexpr int kBundleStatusMs = 2000;

struct BundleCommand {
    QString folder;
    QString output; // empty: the default name in the current folder
    std::optional<std::chrono::seconds> since;
    bool help = false;
    QString error;
};

// arguments[0] is the program, arguments[1] "bundle".
BundleCommand ParseBundleCommand(const QStringList& arguments);
// "24h", "30m", "2d", "90s"; nothing for anything else.
std::optional<std::chrono::seconds> ParseSpan(const QString& text);

using StatusAsk = std::function<control::Reply(const QString& folder)>;
int RunBundle(const BundleCommand& command, Output& output, const StatusAsk& ask);

// The bundle command from the command line: parses, writes, prints, returns the exit code.
int BundleMain(const QStringList& arguments);

} // namespace xy::ctl
