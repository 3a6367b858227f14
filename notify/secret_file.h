#pragma once

// A file of kept secrets (push keys, tokens, passwords) in the working folder: the user's alone.
// It is made 0600 before its first byte is written and replaced whole; it is read only while
// nobody else may read it, as OpenSSH treats a key file. Lines are "name = value", the value
// percent-encoded so that any byte survives.

#include <QMap>
#include <QString>

namespace xy::notify {

struct SecretFileContent {
    QMap<QString, QString> values;
    // Not empty when the file exists and was not read (others may read it, or it cannot be read).
    QString problem;
};

SecretFileContent ReadSecretFile(const QString& path);
// False with the reason when nothing was written; the old file then stays as it was.
bool WriteSecretFile(const QString& path, const QMap<QString, QString>& values,
                     QString* reason = nullptr);
// Whether only the owner may read and write the file (false for a missing file).
bool OwnerOnly(const QString& path);

} // namespace xy::notify
