#pragma once

// A file of kept secrets (push keys, tokens, passwords) in the working folder: the user's alone.
// It is kept through the store of private files (util/private_file.h): made 0600 before its first
// byte, replaced whole, read only while it is the user's own file. Lines are "name = value", the
// value percent-encoded so that any byte survives.

#include <QMap>
#include <QString>

namespace xy::notify {

struct SecretFileContent {
    QMap<QString, QString> values;
    // Not empty when the file exists and was not read, with the reason (others may read it, it
    // is a link, a folder or another user's, or larger than 1 MiB).
    QString problem;
};

SecretFileContent ReadSecretFile(const QString& path);
// False with the reason when nothing was written; the old file then stays as it was.
bool WriteSecretFile(const QString& path, const QMap<QString, QString>& values,
                     QString* reason = nullptr);

} // namespace xy::notify
