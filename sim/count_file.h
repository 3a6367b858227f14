#pragma once

// --count-file: once a second the simulator rewrites a small file with how many accounts play
// now and how many battles have ended, so that a script starting thousands of clients can tell
// when all of them play without asking every client.
//
//   playing 4998
//   battles 120345

#include <QObject>
#include <QString>

class QTimer;

namespace xy::sim {

class Simulator;

class CountFile : public QObject {
public:
    // An account plays when it sent a battle message within the last kPlayingWithinMs (a battle
    // message comes every 1.3 s while the loop runs).
    static constexpr int kPlayingWithinMs = 10000;

    CountFile(const Simulator& simulator, QString path, QObject* parent = nullptr);

    // Writes the file now (false: it could not be written).
    bool Write() const;

private:
    const Simulator& m_simulator;
    QString m_path;
    QTimer* m_timer;
};

} // namespace xy::sim
