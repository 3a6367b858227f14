#pragma once

// The helper's side of the pipe: commands from the client on standard input, events to it on
// standard output. A closed standard input means the client has ended or died: the helper ends.

#include "web/sign_in_messages.h"

#include <QObject>

class QSocketNotifier;

namespace xy::signin {

class HelperChannel : public QObject {
    Q_OBJECT
public:
    explicit HelperChannel(QObject* parent = nullptr);

    void Send(const Event& event);

Q_SIGNALS:
    void commandReceived(const xy::signin::Command& command);
    void inputClosed();

private:
    void OnReadable();

    QSocketNotifier* m_notifier = nullptr;
    LineReader m_reader;
};

} // namespace xy::signin
