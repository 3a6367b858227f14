#pragma once

// The one store for files that hold a secret (the kept sign-in, the push keys, anything later):
// such a file is the user's alone.
//
// - Read through a descriptor opened with O_NOFOLLOW and checked with fstat before a byte is
//   read: a regular file (not a link, a folder or a FIFO), owned by the effective user, with no
//   group or other bits, and no larger than the reader's cap. A larger file is refused whole,
//   never read in part.
// - Written as a new file beside it, made by mkostemp (mode 0600 from its first byte, whatever
//   the umask), filled, synced and renamed over the old one: the file is the old content or the
//   new one, never half of either. A write that fails leaves the old file as it was.
// - A write cut by a kill leaves its temporary file (<name>.new-XXXXXX) behind, holding the whole
//   secret: RemovePrivateFileLeftovers takes those away, and RemovePrivateFile takes them with
//   the file.
//
//   const PrivateFileRead read = ReadPrivateFile(path, 64 * 1024);
//   if (read.outcome == PrivateFileRead::Refused) log(name + " " + read.problem);

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace xy {

struct PrivateFileRead {
    enum Outcome { Read, Missing, Refused };
    Outcome outcome = Missing;
    QByteArray bytes; // the whole file when Read
    // Refused: why, as words that follow the file's name ("是文件夹", "属于另一个用户",
    // "的权限 0644 过宽，别人也能读取", "大于 1 MiB" …).
    QString problem;
};

PrivateFileRead ReadPrivateFile(const QString& path, qint64 sizeLimit);

// False with the reason (words for the status log) when the file could not be written.
bool WritePrivateFile(const QString& path, QByteArrayView bytes, QString* why = nullptr);

// The temporary files that writes of this file left behind (and the fixed "<name>.new" of older
// versions) are deleted. False with the reason when one could not go.
bool RemovePrivateFileLeftovers(const QString& path, QString* why = nullptr);

// Deletes the file (a link itself, never what it points to) and its leftovers. A missing file
// is no failure; a folder in its place is left alone (it holds nothing that was written here).
bool RemovePrivateFile(const QString& path, QString* why = nullptr);

// "64 KiB", "1 MiB": a size cap as the player reads it.
QString SizeText(qint64 bytes);

} // namespace xy
