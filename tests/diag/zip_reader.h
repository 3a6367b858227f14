#pragma once

// Unpacks a zip for a test, with the library the bundle is written with: each entry's name and
// bytes, in order; empty when the file is not a zip.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <zip.h>

#include <utility>

inline QList<std::pair<QString, QByteArray>> UnpackZip(const QString& path) {
    QList<std::pair<QString, QByteArray>> entries;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (archive == nullptr)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0)
            continue;
        QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (file == nullptr)
            continue;
        const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        if (read == static_cast<zip_int64_t>(stat.size))
            entries.append({QString::fromUtf8(stat.name), bytes});
    }
    zip_close(archive);
    return entries;
}

// Whether the secret is anywhere in the bytes: as text, or as the hexadecimal of its bytes in
// either case.
inline bool ShowsSecret(const QByteArray& bytes, const QByteArray& secret) {
    return bytes.contains(secret) || bytes.contains(secret.toHex()) ||
           bytes.contains(secret.toHex().toUpper());
}
