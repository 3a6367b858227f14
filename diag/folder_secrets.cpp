/*
 * Reads the four files that may hold secrets and feeds their values to one SecretMask. Each file
 * has its own rule: cookie lines give their value field, push-secrets.ini gives every value,
 * options.ini gives address parts and values with telling names, and config.ini only the latter. A
 * file that exists but does not open is listed by name, while a missing one is passed over in
 * silence. Values too short to mask are dropped by AddSecret, so nothing here checks lengths.
 */
#include "folder_secrets.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace xy::diag {

namespace {

// Files of secrets are small; anything larger is not one this program wrote.
constexpr qint64 kReadLimit = 1024 * 1024;

enum class Read { Missing, Unreadable, Done };

// Missing and Unreadable are kept apart because only the second means that secrets may exist which
// the mask does not know. bytes is written only when the result is Done.
Read ReadSmall(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.exists())
        return Read::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return Read::Unreadable;
    bytes = file.read(kReadLimit);
    return Read::Done;
}

// "name = value" lines (INI and push-secrets.ini alike); comments and sections aside.
template <typename Take> void ForEachValue(const QByteArray& bytes, Take take) {
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#') || line.startsWith('['))
            continue;
        // The first equals sign splits the line, so "key=ab=cd" gives the value "ab=cd"; a line
        // starting with the sign has no name and is skipped.
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            take(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
}

void TakeCookies(const QByteArray& bytes, SecretMask& mask) {
    // One cookie a line, tab-separated; the value is the seventh field.
    for (const QByteArray& line : bytes.split('\n')) {
        // In the Netscape cookie format a leading "#HttpOnly_" marks a real cookie, while other
        // lines starting with # are comments.
        if (line.isEmpty() || (line.startsWith('#') && !line.startsWith("#HttpOnly_")))
            continue;
        // The trim removes a carriage return from the last field. With an empty value it also
        // removes the last tab, leaving six fields, and the line is passed over.
        const QList<QByteArray> fields = line.trimmed().split('\t');
        if (fields.size() >= 7)
            mask.AddSecret(fields[6]);
    }
}

void TakeAddressParts(const QByteArray& bytes, SecretMask& mask) {
    for (const QByteArray& address : WebAddresses(bytes)) {
        // AddressPattern matches only text with "://" in it, so this search always finds it.
        const qsizetype hostStart = address.indexOf("://") + 3;
        const qsizetype pathStart = address.indexOf('/', hostStart);
        const qsizetype queryStart = address.indexOf('?', hostStart);
        // What follows the host starts at the earlier of slash and question mark; a slash inside
        // the query must not be taken for the path.
        const qsizetype rest = pathStart < 0    ? queryStart
                               : queryStart < 0 ? pathStart
                                                : std::min(pathStart, queryStart);
        if (rest < 0)
            continue;
        // Whole, and each part alone: a log may show the address without its query.
        mask.AddSecret(address.mid(rest));
        // For "/push/abcd?t=1234" the mask gets that whole text, then "t=1234", then "/push/abcd".
        if (queryStart >= 0) {
            mask.AddSecret(address.mid(queryStart + 1));
            if (pathStart >= 0 && pathStart < queryStart)
                mask.AddSecret(address.mid(pathStart, queryStart - pathStart));
        }
    }
}

} // namespace

FolderSecrets GatherFolderSecrets(const QString& folder, const QString& config) {
    FolderSecrets secrets;
    const QDir dir(folder);
    QByteArray bytes;
    // All reads share one buffer, so the values of a file must be taken before the next read.
    const auto read = [&](const QString& name, const QString& path) {
        bytes.clear();
        const Read outcome = ReadSmall(path, bytes);
        if (outcome == Read::Unreadable)
            secrets.unread.append(name);
        return outcome == Read::Done;
    };
    if (read(u"sign-in.cookies"_s, dir.filePath(u"sign-in.cookies"_s)))
        TakeCookies(bytes, secrets.mask);
    if (read(u"push-secrets.ini"_s, dir.filePath(u"push-secrets.ini"_s)))
        ForEachValue(bytes, [&](const QByteArray&, const QByteArray& value) {
            secrets.mask.AddSecret(value);
        });
    const auto takeMarked = [&](const QByteArray& name, const QByteArray& value) {
        if (IsSecretName(name))
            secrets.mask.AddSecret(value);
    };
    if (read(u"options.ini"_s, dir.filePath(u"options.ini"_s))) {
        TakeAddressParts(bytes, secrets.mask);
        ForEachValue(bytes, takeMarked);
    }
    // A config given from elsewhere replaces the folder's own, and is still reported as config.ini
    // when it cannot be read.
    if (read(u"config.ini"_s, config.isEmpty() ? dir.filePath(u"config.ini"_s) : config))
        ForEachValue(bytes, takeMarked);
    return secrets;
}

} // namespace xy::diag
