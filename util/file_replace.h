#pragma once

// Replacing a file's whole content so that it is either the old content or the new one, never
// half of it and never empty because the disk was full: the new bytes are written aside, flushed
// and synced, and only then renamed over the file. A write that fails leaves the file as it was.

#include <QByteArrayView>
#include <QString>

namespace xy {

// Returns whether the file now holds the bytes.
bool ReplaceFileContent(const QString& path, QByteArrayView bytes);

} // namespace xy
