/*
 * Samples the simulator on a timer or on a direct call and swaps the result into place; the
 * simulator is held by reference and must outlive the object.
 */
#include "sim/count_file.h"

#include "sim/simulator.h"

#include <QSaveFile>
#include <QTimer>

namespace xy::sim {

CountFile::CountFile(const Simulator& simulator, QString path, QObject* parent)
    : QObject(parent), m_simulator(simulator), m_path(std::move(path)), m_timer(new QTimer(this)) {
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { Write(); });
    // The first tick comes a second later, so a file needed at once takes a direct Write().
    m_timer->start();
}

bool CountFile::Write() const {
    // Replaced whole: a reader never sees half a file.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int playing = m_simulator.AccountsPlaying(std::chrono::milliseconds(kPlayingWithinMs));
    file.write("playing " + QByteArray::number(playing) + "\nbattles " +
               QByteArray::number(m_simulator.BattlesEnded()) + '\n');
    return file.commit();
}

} // namespace xy::sim
