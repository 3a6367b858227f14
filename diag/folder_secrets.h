#pragma once

// The secrets a working folder keeps, gathered so that a diagnostics bundle can mask them by
// value: the kept sign-in's cookie values, every value in push-secrets.ini, the path and query of
// every web address in options.ini (a webhook's often are its key), and the value of every INI
// line of options.ini and config.ini whose name marks a secret (a fleet's token, a password). The
// files that hold them are read here and never put in a bundle.

#include "diag/secret_mask.h"

#include <QString>
#include <QStringList>

namespace xy::diag {

struct FolderSecrets {
    SecretMask mask;
    // The files of secrets that exist but could not be read, for the README: their values can
    // then only be masked by the rules that need no value.
    QStringList unread;
};

// config is the config.ini the client reads (empty: the folder's).
FolderSecrets GatherFolderSecrets(const QString& folder, const QString& config = {});

// The files a bundle never holds.
inline const QStringList& SecretFileNames() {
    static const QStringList names{QStringLiteral("sign-in.cookies"),
                                   QStringLiteral("push-secrets.ini"), QStringLiteral("browser")};
    return names;
}

} // namespace xy::diag
