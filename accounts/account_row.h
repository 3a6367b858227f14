#pragma once

// One account of the accounts window as last seen: what its client answered over the channel (in
// the channel's own words) and what became of the client this window started for it.

#include "accounts/client_launcher.h"
#include "control/control_protocol.h"

#include <QString>

#include <optional>

namespace xy::accounts {

struct AccountRow {
    enum class Reach {
        Unknown,      // not asked yet
        Answered,     // status holds the client's answer
        NoClient,     // nothing listens in the folder
        NotAFolder,   // the path is a file
        Forbidden,    // the channel belongs to another user: never asked, never started
        NotAnswering, // something listens but did not answer in time
    };

    QString folder;
    Reach reach = Reach::Unknown;
    // The last answer; kept while the client does not answer, cleared once none runs.
    control::Status status;
    bool statusKnown = false; // status holds an answer of the client running now
    std::optional<double> battlesPerHour;
    LaunchState launch;
    QString owner; // Forbidden: whose the channel is, as the channel says it
};

// The state column's text: queued, the client's phase, or why there is none.
QString StateText(const AccountRow& row);

// Which of the window's actions make sense for a row.
struct RowActions {
    bool launch = false;    // start a client
    bool startWild = false; // start the wild loop
    bool stopLoop = false;
    bool show = false;
    bool quit = false;
    bool remove = false; // take the folder off the list
};
RowActions ActionsFor(const AccountRow& row);

} // namespace xy::accounts
