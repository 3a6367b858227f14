#pragma once

// The maker's update file names the latest version between two "【xy】" markers; any version other
// than the running one (1.0) means the player must update before playing.

#include "util/text.h"

#include <QString>

#include <string_view>

namespace xy {

struct UpdateVerdict {
    bool current = false;
    Text versionText; // GBK, as the file holds it
    QString message;  // the Yes/No question shown when not current
    QString title;
};

UpdateVerdict EvaluateUpdateFile(std::string_view fileBytes);

// The check of a start: the update file at the address (config.ini's update_file_url) fetched and
// judged, with the line every client says about it.
struct UpdateCheck {
    enum class Outcome {
        NoAddress,  // nothing to ask: the client plays on (line for the status log)
        Current,    // this version: nothing to say
        NotChecked, // not fetched, or no version in it: the start ends with ExitNoConnection
        NewVersion, // another version: the start ends with ExitUpdateNeeded (after the question)
    };
    Outcome outcome = Outcome::Current;
    QString line; // what the status log and stderr say
    UpdateVerdict verdict;
};
UpdateCheck CheckUpdateFile(const QString& address);

} // namespace xy
