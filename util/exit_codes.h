#pragma once

// The client's exit codes, so that a service manager or a script can tell a refusal that a
// restart cannot mend from a failure worth another try.

namespace xy {

enum ExitCode : int {
    ExitOk = 0,
    ExitFailure = 1,      // an error: a file not removed, push messages not delivered, no picture
    ExitUsage = 2,        // a wrong command line or working folder
    ExitFolderInUse = 3,  // another client plays in the working folder
    ExitLoginRefused = 4, // the game refused the login
    ExitNoConnection = 5, // the zone server could not be reached
    ExitSignInNeeded = 6, // a person must sign in on the web page
    ExitUpdateNeeded = 7, // the maker's update file names another version
    ExitStalled = 8,      // the loop stalled a third time in half an hour: a fresh start may mend it
};

} // namespace xy
