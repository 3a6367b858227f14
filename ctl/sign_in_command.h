#pragma once

// xingye-ctl sign-in DIR --cookies FILE: hands a kept sign-in file (made on a desktop with
// xingye --sign-in-only) to the client of DIR that waits for one. The file is read only while it
// is the user's own (0600, a regular file, not a link, at most 64 KiB); its text goes over the
// user-only channel and is never printed. The client checks it as it checks a file put into its
// folder, and answers ok or why not.
//
// Exit codes: 0 taken, 1 no running client in DIR, 2 a usage error or a file that cannot be
// handed over, 3 the client refused it or did not answer in time.

#include "control/control_client.h"
#include "ctl/ctl_command.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace xy::ctl {

// The client tries the sign-in with the game's site before it answers.
inline constexpr int kSignInAnswerMs = 60000;

struct SignInCommand {
    QString folder;
    QString cookiesFile;
    bool help = false;
    QString error;
};

// arguments[0] is the program, arguments[1] "sign-in".
SignInCommand ParseSignInCommand(const QStringList& arguments);

using SignInAsk = std::function<control::Reply(const QString& folder, const control::Request&)>;
int RunSignIn(const SignInCommand& command, Output& output, const SignInAsk& ask);

// The sign-in command from the command line: parses, reads, hands over, prints, returns the code.
int SignInMain(const QStringList& arguments);

} // namespace xy::ctl
