#pragma once

// The pet pictures, shared by the pet bag and the warehouse: a picture is read from the cache
// folder when it holds one, otherwise downloaded from the resource server and cached.

#include "util/text.h"

#include <QString>

namespace xy {

// A cached file shorter than this is no picture (a failed download leaves an empty one).
inline constexpr qint64 kMinimumCachedPicture = 100;

// <cacheFolder>/<number>.jpg
QString PetPictureCachePath(const QString& cacheFolder, const Text& number);

// The picture of the species number: the cached file when it holds kMinimumCachedPicture bytes or
// more; otherwise the answer of a GET of <resourceBase>/res/combat/icons/<number>-.png through
// HttpRequest, which then replaces the cached file whole (even when empty, so that a failed
// download is tried again next time). A number that is not decimal gives empty bytes and
// touches nothing. An unwritable folder only means no cache. Blocks: call it on
// a worker, or on the window thread where HttpRequest's wait keeps the windows responsive.
Bytes FetchPetPicture(const QString& cacheFolder, const Text& resourceBase, const Text& number);

} // namespace xy
