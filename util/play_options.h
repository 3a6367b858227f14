#pragma once

// The options of unattended play, kept per working folder in options.ini (UTF-8 INI):
//
//   [reconnect]
//   enabled = false        ; reconnect after a lost connection
//   max_attempts = 20
//   max_wait_minutes = 180 ; how long the game may stay closed before a sign-in is asked for
//   [stop]
//   level = 0              ; the first pet's level that stops a loop (0: never)
//   battles = 0            ; runs of a loop (0: never)
//   hours = 0              ; hours of running (0: never)
//   at =                   ; a time of day, HH:MM (empty: never)
//   [notify]
//   enabled = true
//   [sign_in]
//   remember = true        ; keep the sign-in in the working folder for the next start
//
// The file is kept line by line, as bytes: saving changes only the values of the keys above
// (adding the ones that are missing) and keeps every other line byte for byte, comments in any
// encoding, unknown keys and line ends included. A file that was not read whole is not saved,
// nor is a read-only one; a saved file keeps its permissions.

#include "util/time_of_day.h"
#include <QByteArray>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

namespace xy {

struct ReconnectOptions {
    bool enabled = false;
    int maxAttempts = 20; // failed attempts in a row before giving up, at least 1
    // How long the game may answer "closed" (a zone login without a key, a refused zone
    // connection) before the player is asked to sign in again, in minutes; at least 1.
    int maxWaitMinutes = 180;
    // The most the file and the window take: a year of minutes.
    static constexpr int kMaxWaitMinutesLimit = 366 * 24 * 60;
};

struct StopConditions {
    int level = 0;    // the first pet's level (0: never)
    int runs = 0;     // battles or runs of the loop since its start (0: never)
    double hours = 0; // hours of running on the game's clock (0: never)
    // The most the file and the window take: a year.
    static constexpr double kHoursLimit = 24 * 366;
    std::optional<QTime> at = std::nullopt; // a time of day, to the minute
    // A fixed moment (the end at a time of day of a plan's task, in the plan's day); never read
    // from or written to the options file.
    QDateTime until = {};

    bool operator==(const StopConditions&) const = default;
};

struct PlayOptions {
    ReconnectOptions reconnect;
    StopConditions stop;
    bool notify = true;
    bool rememberSignIn = true; // the kept sign-in of the working folder
};

class PlayOptionsFile {
public:
    // The file's name in the working folder.
    static QString FileName() { return QStringLiteral("options.ini"); }

    // Only this much of a file is read: an options file is a few hundred bytes.
    static constexpr qint64 kReadLimit = 1 << 20;

    // Reads the bytes of an options file (UTF-8, as far as the keys and values go). Every bad
    // value falls back to its default and adds one line to problems that names the key and the
    // value.
    static PlayOptionsFile FromBytes(const QByteArray& bytes, QStringList* problems = nullptr);
    static PlayOptionsFile Parse(const QString& text, QStringList* problems = nullptr) {
        return FromBytes(text.toUtf8(), problems);
    }
    // Reads the file; a missing file gives the defaults, and so does one that cannot be read (a
    // folder in its place), with a line in problems. Past kReadLimit the rest is left unread.
    static PlayOptionsFile Load(const QString& path, QStringList* problems = nullptr);

    const PlayOptions& Options() const { return m_options; }
    // Replaces the options; the text keeps its other lines.
    void SetOptions(const PlayOptions& options);

    // Other sections of the same file (the push channels): the first value of a key, the
    // sections in the order they first appear (lower case), a value set as SetOptions sets its
    // own, and a section taken out with every line in it.
    std::optional<QString> Value(const QString& section, const QString& key) const;
    QStringList Sections() const;
    void SetValue(const QString& section, const QString& key, const QString& value);
    void RemoveSection(const QString& section);

    QByteArray Bytes() const;
    QString Text() const { return QString::fromUtf8(Bytes()); }
    // Whether the whole file was read: only then may it be saved.
    bool Complete() const { return m_complete; }
    // Writes the bytes atomically with the old file's permissions: a failed write leaves the old
    // file as it was. False with the reason, for the player, when nothing was written.
    bool Save(const QString& path, QString* reason = nullptr) const;

private:
    struct Line {
        QByteArray raw;           // without its "\n"; a "\r" before it stays
        QString section = {};     // lower case, of the section the line is in
        QString key = {};         // lower case; empty when the line holds no key
        qsizetype valueStart = 0; // bytes
        qsizetype valueEnd = 0;
    };
    std::vector<Line> m_lines;
    bool m_endsWithNewline = true;
    QByteArray m_newLineEnd; // "\r" when the file's lines end in "\r\n"
    bool m_complete = true;
    PlayOptions m_options;
};

// An option's yes or no: true/1/yes/on or false/0/no/off, in any case; nothing for other text.
std::optional<bool> ParseBool(const QString& text);

} // namespace xy
