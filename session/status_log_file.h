#pragma once

// The status log kept in the working folder as status.log, one line each with its date and time
// in UTF-8, so that what the client did stays readable after it has ended (and goes into a
// diagnostics bundle). The box 状态 keeps only the last 2000 bytes; the file keeps up to
// kLimit bytes and then starts again, the older part kept once as status.log.1. A file that
// cannot be written costs nothing but its lines.
//
//   StatusLogFile file(folder, client.Log());

#include "session/status_log.h"

#include <QFile>
#include <QObject>
#include <QString>

#include <functional>

namespace xy {

class StatusLogFile : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kLimit = 1024 * 1024;
    static QString FileName() { return QStringLiteral("status.log"); }

    // now: the time written before each line (tests); empty: the wall clock.
    StatusLogFile(const QString& folder, StatusLog& log, std::function<QDateTime()> now = {},
                  QObject* parent = nullptr);

    void Append(const Text& line);

private:
    bool Open();

    QString m_path;
    QFile m_file;
    std::function<QDateTime()> m_now;
};

} // namespace xy
