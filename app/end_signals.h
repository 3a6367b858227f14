#pragma once

// The requests to end that come from outside: SIGTERM (a desktop logging out, kill), SIGINT
// (Ctrl+C in a terminal) and SIGHUP (the terminal closed). A signal handler may do almost
// nothing, so it only writes a byte to a socket pair; the window thread reads it and reports the
// request, where the program ends as when the player closes the main window.

#include <QObject>

class QSocketNotifier;

namespace xy::app {

class EndSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one instance at a time. The previous handlers come back on
    // destruction.
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;

    bool Installed() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // On the window thread, once per signal received.
    void endRequested(int signalNumber);

private:
    void OnReadable();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace xy::app
