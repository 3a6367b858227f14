#pragma once

// Reads a working folder's status log as the client writes it: status.log, whose older part the
// client keeps once as status.log.1 when the file has grown to its limit. The last lines first,
// then, as often as asked, the lines added since: across the client's rotation (what it still
// wrote to the old file before the new one began is read first) and from a file that appears only
// later (a client started after the reader). A line is read once whole; what the client is still
// writing waits for its line end.
//
//   StatusLogReader reader(folder);
//   print(reader.Tail(20));
//   every so often: print(reader.Poll());

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace xy::ctl {

class StatusLogReader {
public:
    // Of each file, at most this much before its end is read for its last lines.
    static constexpr qint64 kTailLimit = 4 * 1024 * 1024;

    explicit StatusLogReader(const QString& folder);

    // The last count lines, oldest first, taken from status.log and, when it holds fewer, from
    // status.log.1 before it. Later polls go on from here.
    QStringList Tail(int count);
    // The whole lines added since the last call.
    QStringList Poll();
    // What the last file ends with after its last line end (a client killed while writing).
    QString Unfinished() const { return QString::fromUtf8(m_partial); }

    bool Exists() const;
    QString Path() const { return m_path; }

private:
    // Reads to the current file's end; returns its whole lines.
    QStringList Drain();
    // Whether status.log now is another file than the one being read (rotated or replaced).
    bool Replaced() const;
    bool OpenCurrent();

    QString m_path;
    QFile m_file;
    QByteArray m_partial;
};

// The last count whole lines of bytes (a last line without its end counts), oldest first.
QStringList LastLines(const QByteArray& bytes, int count);

} // namespace xy::ctl
