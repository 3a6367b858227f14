#pragma once

// A kept sign-in sent from the page (the file's bytes only: its name is never used) for an
// account that needs one: checked as xingye-ctl sign-in checks a file, then written as that
// account's sign-in.cookies through the store of private files (0600, whole or not at all). The
// client that waits for it sees the new file and checks its cookies itself.

#include <QByteArray>
#include <QString>

namespace xy::fleet {

struct SignInUpload {
    int status = 200;
    QString error; // empty: written
};

// phase: the account's phase as the fleet serves it; only one that needs a sign-in, or whose
// client does not run, takes one.
SignInUpload KeepUploadedSignIn(const QString& folder, const QString& phase,
                                const QByteArray& bytes);

} // namespace xy::fleet
