// The bundle as a zip file: built in memory by libzip, then written through the store of private
// files (the user's alone from its first byte, renamed into place once whole).

#include "diag/bundle.h"

#include "util/private_file.h"

#include <zip.h>

using namespace Qt::StringLiterals;

namespace xy::diag {

namespace {

bool Fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

// The archive's bytes; empty with the reason on failure.
QByteArray ZipBytes(const Bundle& bundle, QString* error) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    zip_t* archive = memory ? zip_open_from_source(memory, ZIP_TRUNCATE, &zipError) : nullptr;
    if (archive == nullptr) {
        Fail(error, QString::fromUtf8(zip_error_strerror(&zipError)));
        if (memory)
            zip_source_free(memory);
        zip_error_fini(&zipError);
        return {};
    }
    zip_error_fini(&zipError);
    // The archive's source outlives the archive: its bytes are read after the close.
    zip_source_keep(memory);
    for (const BundleFile& file : bundle.files) {
        // The bytes stay in the bundle until the close has read them.
        zip_source_t* source = zip_source_buffer(archive, file.bytes.constData(),
                                                 static_cast<zip_uint64_t>(file.bytes.size()), 0);
        if (source == nullptr || zip_file_add(archive, file.name.toUtf8().constData(), source,
                                              ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (source)
                zip_source_free(source);
            Fail(error, QString::fromUtf8(zip_strerror(archive)));
            zip_discard(archive);
            zip_source_free(memory);
            return {};
        }
    }
    if (zip_close(archive) < 0) {
        Fail(error, QString::fromUtf8(zip_strerror(archive)));
        zip_discard(archive);
        zip_source_free(memory);
        return {};
    }
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_source_stat(memory, &stat) == 0 && zip_source_open(memory) == 0) {
        bytes.resize(static_cast<qsizetype>(stat.size));
        const zip_int64_t read = zip_source_read(memory, bytes.data(), stat.size);
        zip_source_close(memory);
        if (read != static_cast<zip_int64_t>(stat.size))
            bytes.clear();
    }
    zip_source_free(memory);
    if (bytes.isEmpty())
        Fail(error, u"the archive could not be read back"_s);
    return bytes;
}

} // namespace

bool WriteBundleZip(const Bundle& bundle, const QString& path, QString* error) {
    const QByteArray bytes = ZipBytes(bundle, error);
    if (bytes.isEmpty())
        return false;
    return WritePrivateFile(path, bytes, error);
}

} // namespace xy::diag
