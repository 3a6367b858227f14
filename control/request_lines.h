#pragma once

// Cuts what a peer sends into request lines: each line without its line end (a carriage return
// before it is dropped too), and a line longer than kLongestRequest as one "too long" piece, told
// as soon as it passes the limit; the rest of such a line, up to its end, is dropped unread.

#include "control/control_protocol.h"

#include <QByteArray>
#include <QList>

namespace xy::control {

class RequestLines {
public:
    struct Piece {
        QByteArray line;
        bool tooLong = false;
    };

    // The pieces the bytes complete, in order.
    QList<Piece> Add(const QByteArray& bytes);
    // Bytes kept for a line not yet ended (never more than kLongestRequest + 1).
    qsizetype Pending() const { return m_pending.size(); }

private:
    QByteArray m_pending;
    bool m_dropping = false; // inside a line already told as too long
};

} // namespace xy::control
