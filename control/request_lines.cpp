/*
 * Splits a byte stream into lines that may span several calls. m_pending carries the unfinished
 * line over to the next Add(), and m_dropping marks a line already reported, whose remaining bytes
 * are skipped up to its line end.
 */
#include "request_lines.h"

namespace xy::control {

QList<RequestLines::Piece> RequestLines::Add(const QByteArray& bytes) {
    QList<Piece> pieces;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', from);
        const qsizetype stop = end < 0 ? bytes.size() : end;
        if (!m_dropping)
            m_pending.append(bytes.constData() + from, stop - from);
        if (end < 0) {
            // The extra byte leaves room for a carriage return: 4096 bytes plus '\r' may still
            // become a valid line.
            if (!m_dropping && m_pending.size() > kLongestRequest + 1) {
                // Told now, not when (if ever) the line ends.
                pieces.append({{}, true});
                m_pending.clear();
                m_dropping = true;
            }
            break;
        }
        if (m_dropping) {
            m_dropping = false;
        } else {
            if (m_pending.endsWith('\r'))
                m_pending.chop(1);
            if (m_pending.size() > kLongestRequest)
                pieces.append({{}, true});
            else
                pieces.append({m_pending, false});
            m_pending.clear();
        }
        from = end + 1;
    }
    return pieces;
}

} // namespace xy::control
