#pragma once

// The options of unattended play, kept per working folder in options.ini (UTF-8 INI):
//
//   [reconnect]
//   enabled = false        ; reconnect after a lost connection
//   max_attempts = 20
//   [stop]
//   level = 0              ; the first pet's level that stops a loop (0: never)
//   battles = 0            ; runs of a loop (0: never)
//   hours = 0              ; hours of running (0: never)
//   at =                   ; a time of day, HH:MM (empty: never)
//   [notify]
//   enabled = true
//
// The file is kept line by line: saving changes only the values of the keys above (adding the
// ones that are missing) and keeps every other line, comments and unknown keys included.

#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

namespace xy {

struct ReconnectOptions {
    bool enabled = false;
    int maxAttempts = 20; // failed attempts in a row before giving up, at least 1
};

struct StopConditions {
    int level = 0;    // the first pet's level (0: never)
    int runs = 0;     // battles or runs of the loop since its start (0: never)
    double hours = 0; // hours of running on the game's clock (0: never)
    std::optional<QTime> at = std::nullopt; // a time of day, to the minute

    bool operator==(const StopConditions&) const = default;
};

struct PlayOptions {
    ReconnectOptions reconnect;
    StopConditions stop;
    bool notify = true;
};

class PlayOptionsFile {
public:
    // The file's name in the working folder.
    static QString FileName() { return QStringLiteral("options.ini"); }

    // Reads the text of an options file. Every bad value falls back to its default and adds one
    // line to problems that names the key and the value.
    static PlayOptionsFile Parse(const QString& text, QStringList* problems = nullptr);
    // Reads the file; a missing or unreadable file gives the defaults.
    static PlayOptionsFile Load(const QString& path, QStringList* problems = nullptr);

    const PlayOptions& Options() const { return m_options; }
    // Replaces the options; the text keeps its other lines.
    void SetOptions(const PlayOptions& options);

    QString Text() const;
    // Writes the text atomically: a failed write leaves the old file as it was.
    bool Save(const QString& path) const;

private:
    struct Line {
        QString raw;
        QString section = {}; // lower case, of the section the line is in
        QString key = {};     // lower case; empty when the line holds no key
        qsizetype valueStart = 0;
        qsizetype valueEnd = 0;
    };
    void SetValue(const QString& section, const QString& key, const QString& value);

    std::vector<Line> m_lines;
    PlayOptions m_options;
};

// "HH:MM", or empty for none.
QString TimeOfDayText(const std::optional<QTime>& time);

} // namespace xy
