/*
 * Takes arbitrary bytes through a secrets file on disk and back. The bytes are written to one file
 * and read, the values found are written to a second file and read from there, and the two sets
 * are compared after Kept has removed what cannot be written. Any refusal on the way counts as a
 * failure, whatever the bytes were.
 */
#include "push_secrets_fuzz_entry.h"

#include "notify/secret_file.h"

#include <QFile>
#include <QTemporaryDir>

namespace xy::fuzz {

namespace {

// What a round trip can keep: an empty value is not written, nor is a key of nothing but marks.
QMap<QString, QString> Kept(const QMap<QString, QString>& values) {
    QMap<QString, QString> kept;
    for (auto it = values.begin(); it != values.end(); ++it)
        if (!it.key().isEmpty() && !it.value().isEmpty())
            kept.insert(it.key(), it.value());
    return kept;
}

} // namespace

PushSecretsRun RunPushSecretsInput(const std::uint8_t* data, std::size_t size) {
    PushSecretsRun run;
    // The folder and both files go when this object is destroyed, so nothing is left over for the
    // next input.
    QTemporaryDir folder;
    if (!folder.isValid())
        return run.failed = "no temporary folder", run;
    const QString path = folder.filePath(QStringLiteral("push-secrets.ini"));
    {
        // The inner block closes the file before it is read by its path; until then bytes could
        // still sit in the write buffer.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return run.failed = "the input could not be written", run;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const notify::SecretFileContent read = notify::ReadSecretFile(path);
    if (!read.problem.isEmpty())
        return run.failed = "the user's own file was refused", run;
    run.values = static_cast<int>(read.values.size());
    const QString copy = folder.filePath(QStringLiteral("copy.ini"));
    QString reason;
    if (!notify::WriteSecretFile(copy, read.values, &reason))
        return run.failed = "the values could not be written again", run;
    const notify::SecretFileContent again = notify::ReadSecretFile(copy);
    if (!again.problem.isEmpty())
        return run.failed = "the written file was refused", run;
    if (again.values != Kept(read.values))
        return run.failed = "the written values read back otherwise", run;
    return run;
}

} // namespace xy::fuzz
