// The bundle as a zip file: built in memory by libzip, then written as a file of the user's
// alone under a temporary name beside its place and renamed into it once whole.

#include "diag/bundle.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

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
#ifdef Q_OS_UNIX
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    // mkostemp makes the file 0600 before its first byte, whatever the umask.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written,
                                  static_cast<std::size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    const int writeError = errno;
    const bool whole = written == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!whole || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const int why = whole ? errno : writeError;
        ::unlink(temporary.constData());
        return Fail(error, QString::fromLocal8Bit(std::strerror(why ? why : EIO)));
    }
    return true;
#else
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size())
        return Fail(error, file.errorString());
    return true;
#endif
}

} // namespace xy::diag
