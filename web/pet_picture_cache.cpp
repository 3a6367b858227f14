#include "pet_picture_cache.h"

#include "http_request.h"
#include "util/file_replace.h"

#include <QDir>
#include <QFile>

namespace xy {

QString PetPictureCachePath(const QString& cacheFolder, const Text& number) {
    return QDir(cacheFolder).filePath(QString::fromStdString(number) + QStringLiteral(".jpg"));
}

Bytes FetchPetPicture(const QString& cacheFolder, const Text& resourceBase, const Text& number) {
    // The number names a file and an address: only a decimal number may.
    if (number.empty() || number.find_first_not_of("0123456789") != Text::npos)
        return {};
    const QString path = PetPictureCachePath(cacheFolder, number);
    QFile cached(path);
    if (cached.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = cached.readAll();
        if (bytes.size() >= kMinimumCachedPicture)
            return bytes.toStdString();
    }
    const Bytes picture =
        HttpRequest(ConcatTexts(resourceBase, "/res/combat/icons/", number, "-.png"));
    // Written aside and renamed, so a reader never sees half a picture.
    ReplaceFileContent(path,
                       QByteArrayView(picture.data(), static_cast<qsizetype>(picture.size())));
    return picture;
}

} // namespace xy
