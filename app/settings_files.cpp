/*
 * Keeps window positions as one number per file and reads them back tolerantly. Reading goes from
 * the file number to a path, then to a short prefix of the bytes, then to the parser, so a failure
 * at any stage ends in a usable int. CascadedPositions stands in front of a SettingsFiles and
 * steps in just for the main window's place while its file does not exist.
 */
#include "settings_files.h"

#include "util/file_replace.h"
#include "util/text.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <string_view>
#include <utility>

namespace xy::app {

int ParseSettingValue(const QByteArray& bytes) {
    const Text text = ToHalfWidth(std::string_view(bytes.constData(), bytes.size()));
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' ||
                               text[i] == '\n' || text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Growth stops once value passes 2147483648, so it never exceeds 21474836489 and cannot
        // overflow; further digits are consumed without effect. The + 1 leaves room for the
        // magnitude of INT_MIN.
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (text[i] - '0');
    }
    // The sign comes before the clamp, so that "-2147483648" is kept exactly while "2147483648"
    // becomes INT_MAX.
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

SettingsFiles::SettingsFiles(QString settingsFolder) : m_folder(std::move(settingsFolder)) {}

QString SettingsFiles::FilePath(int fileNumber) const {
    return QDir(m_folder).filePath(QString::number(fileNumber) + QStringLiteral(".ini"));
}

int SettingsFiles::Read(int fileNumber) const {
    QFile file(FilePath(fileNumber));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // A position needs a few bytes; a huge file is not read whole.
    return ParseSettingValue(file.read(kReadPrefix));
}

void SettingsFiles::Write(int fileNumber, int value) {
    ReplaceFileContent(FilePath(fileNumber), QByteArray::number(value));
}

bool SettingsFiles::Exists(int fileNumber) const {
    return QFile::exists(FilePath(fileNumber));
}

// Left and top are judged separately, each by its own file. With 14 steps the offset is 14 % 12 *
// 32 = 64 pixels.
int CascadedPositions::Read(int fileNumber) const {
    // 1.ini and 2.ini: the main window's left and top.
    if ((fileNumber == 1 || fileNumber == 2) && !m_files.Exists(fileNumber))
        return m_steps % kStepsBeforeWrap * kStepPx;
    return m_files.Read(fileNumber);
}

} // namespace xy::app
