#include "status_log_file.h"

#include "util/gbk.h"
#include "util/wall_clock.h"

#include <QDateTime>
#include <QDir>

namespace xy {

StatusLogFile::StatusLogFile(const QString& folder, StatusLog& log, std::function<QDateTime()> now,
                             QObject* parent)
    : QObject(parent), m_path(QDir(folder).filePath(FileName())), m_now(std::move(now)) {
    connect(&log, &StatusLog::lineWritten, this, &StatusLogFile::Append);
}

bool StatusLogFile::Open() {
    if (m_file.isOpen())
        return true;
    m_file.setFileName(m_path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void StatusLogFile::Append(const Text& line) {
    if (!Open())
        return;
    if (m_file.size() >= kLimit) {
        m_file.close();
        QFile::remove(m_path + QStringLiteral(".1"));
        QFile::rename(m_path, m_path + QStringLiteral(".1"));
        if (!Open())
            return;
    }
    const QDateTime now = m_now ? m_now() : WallClockNow();
    QString text = QStringFromGbk(line);
    // One line a line: a line end inside would start a line without its time.
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    m_file.write((now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + text + u'\n').toUtf8());
    m_file.flush();
}

} // namespace xy
