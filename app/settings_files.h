#pragma once

// The twelve settings files (1.ini … 12.ini in the settings folder ckwz): window
// positions, one signed decimal integer per file and nothing else.

#include "ui/position_store.h"

#include <QByteArray>
#include <QString>

namespace xy::app {

// The integer a settings file's bytes hold: full-width characters become half-width (GBK), then
// leading blanks are skipped, an optional sign read and the digits up to the first non-digit.
// No digits give 0; a value beyond the int range is clamped to it.
int ParseSettingValue(const QByteArray& bytes);

class SettingsFiles : public ui::PositionStore {
public:
    // Only this much of a file is read: blanks and a number in full-width digits fit many times.
    static constexpr qint64 kReadPrefix = 256;

    explicit SettingsFiles(QString settingsFolder);

    const QString& Folder() const { return m_folder; }
    // The path of n.ini.
    QString FilePath(int fileNumber) const;

    // 0 when the file is missing, empty, unreadable or not a number; only its first
    // kReadPrefix bytes count.
    int Read(int fileNumber) const override;
    // Replaces the whole file by the decimal text of value, with no line end. The new text is
    // written aside and renamed over the file, so a crash or a full disk never leaves half a file
    // or an empty one. A folder that is missing or read-only makes the write fail without a word.
    void Write(int fileNumber, int value) override;

    // Whether n.ini is there at all (a window that has never kept its place has none).
    bool Exists(int fileNumber) const;

private:
    QString m_folder;
};

// The settings files, with the main window's place moved down and right by a number of steps
// while it has none of its own: clients started together from the accounts window do not all
// open on the same spot. A place once kept is the window's, as always.
class CascadedPositions : public ui::PositionStore {
public:
    static constexpr int kStepPx = 32;
    // Steps wrap after this many, so that a long list stays on the screen.
    static constexpr int kStepsBeforeWrap = 12;

    CascadedPositions(SettingsFiles& files, int steps) : m_files(files), m_steps(steps) {}

    int Read(int fileNumber) const override;
    void Write(int fileNumber, int value) override { m_files.Write(fileNumber, value); }

private:
    SettingsFiles& m_files;
    int m_steps;
};

} // namespace xy::app
