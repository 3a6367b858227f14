#pragma once

// The demo on a machine without a display: once the client has signed in and logged in, it takes
// the figures of the run (how long the login page took, what the client's processes hold), then
// drives the features one after another and saves a picture of every window in the capture
// folder, and ends the program.

#include "demo/process_usage.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace xy::app {

class ClientApp;

class CaptureRun : public QObject {
    Q_OBJECT
public:
    // Made right after the client, before it starts; both live until the program ends.
    CaptureRun(ClientApp& client, QString folder, QObject* parent = nullptr);

private:
    void OnLoginPageLoaded();
    void Finish();
    void CaptureLoggedInWindows(std::function<void()> done);
    void WriteFigures();
    void Save(QWidget* window, const QString& name);

    ClientApp& m_client;
    QString m_folder;
    QElapsedTimer m_sinceStart;
    qint64 m_loginPageLoadedMs = -1;
    qint64 m_loginPageProcessAgeMs = -1; // the same moment, from the process's own start
    // The client's processes while the sign-in window showed.
    QList<qint64> m_signInProcesses;
    ProcessUsage m_signInUsage;
};

} // namespace xy::app
