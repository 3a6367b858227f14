#include "client_launcher.h"

#include "accounts/request_of.h"
#include "control/control_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace xy::accounts {

ClientLauncher::ClientLauncher(QObject* parent) : QObject(parent), m_program(DefaultProgram()) {}

void ClientLauncher::SetSignInsAtOnce(int count) {
    m_signInsAtOnce = std::max(1, count);
    StartNext();
}

ClientLauncher::~ClientLauncher() {
    // Whatever still runs is killed by its QProcess; it must not call back into a launcher that
    // is half gone.
    for (Client& client : m_clients) {
        if (client.process) {
            client.process->disconnect(this);
            delete client.process;
        }
    }
}

QString ClientLauncher::DefaultProgram() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"xingye"_s);
}

// A folder already queued or running is left as it is, with its first options; one that ended or
// failed to start begins again with a cleared state. With an empty queue and nobody signing in,
// the start happens within this call.
void ClientLauncher::Launch(const QString& folder, const LaunchOptions& options) {
    Client& client = m_clients[folder];
    if (client.state.stage == LaunchState::Stage::Running ||
        client.state.stage == LaunchState::Stage::Queued)
        return;
    client.state = {};
    client.state.stage = LaunchState::Stage::Queued;
    client.options = options;
    m_queue.append(folder);
    Q_EMIT changed(folder);
    StartNext();
}

void ClientLauncher::Cancel(const QString& folder) {
    if (!m_queue.removeOne(folder))
        return;
    m_clients[folder].state = {};
    Q_EMIT changed(folder);
}

void ClientLauncher::NotePhase(const QString& folder, const QString& phase) {
    if (m_signingIn.contains(folder) && !phase.isEmpty() && phase != u"signing-in")
        SignInOver(folder);
}

LaunchState ClientLauncher::State(const QString& folder) const {
    return m_clients.value(folder).state;
}

QStringList ClientLauncher::RunningFolders() const {
    QStringList running;
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it) {
        if (it->state.stage == LaunchState::Stage::Running)
            running.append(it.key());
    }
    return running;
}

void ClientLauncher::StartNext() {
    while (m_signingIn.size() < m_signInsAtOnce && !m_queue.isEmpty() && !m_ending) {
        if (m_gapMs > 0 && m_sinceLastStart.isValid() && m_sinceLastStart.elapsed() < m_gapMs) {
            if (!m_gapTimer) {
                m_gapTimer = new QTimer(this);
                m_gapTimer->setSingleShot(true);
                connect(m_gapTimer, &QTimer::timeout, this, &ClientLauncher::StartNext);
            }
            if (!m_gapTimer->isActive())
                m_gapTimer->start(static_cast<int>(m_gapMs - m_sinceLastStart.elapsed()));
            return;
        }
        StartNow(m_queue.takeFirst());
    }
}

void ClientLauncher::StartNow(const QString& folder) {
    Client& client = m_clients[folder];
    // A client already answers there (started elsewhere, or since the last look): a second one
    // would only wait on the folder's lock where nobody sees it.
    if (control::ChannelListens(folder)) {
        client.state = {};
        Q_EMIT changed(folder);
        StartNext();
        return;
    }
    QStringList arguments{u"--workdir"_s, folder};
    if (!client.options.config.isEmpty())
        arguments << u"--config"_s << client.options.config;
    if (client.options.startWild)
        arguments << u"--start"_s << u"wild"_s;
    else if (client.options.startPlan)
        arguments << u"--start"_s << u"plan"_s;
    if (client.options.cascade > 0)
        arguments << u"--cascade"_s << QString::number(client.options.cascade);
    arguments << m_clientArguments;

    QProcess* process = NewProcess(folder);
    client.process = process;
    client.quitAsked = false;
    client.lastLines.clear();
    client.partLine.clear();
    connect(process, &QProcess::finished, this,
            [this, folder](int code, QProcess::ExitStatus status) {
                OnEnded(folder, LaunchState::Stage::Ended, status, code);
            });
    connect(process, &QProcess::errorOccurred, this, [this, folder](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            OnEnded(folder, LaunchState::Stage::FailedToStart, QProcess::NormalExit, -1);
    });

    auto* limit = new QTimer(this);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, this, [this, folder] { SignInOver(folder); });
    m_signingIn.insert(folder, limit);
    limit->start(m_signInLimitMs);
    client.state.stage = LaunchState::Stage::Running;
    m_sinceLastStart.start();
    process->start(m_program, arguments);
    // A program that cannot be run has been reported by now, and its client's state set.
    if (client.process == process)
        client.state.pid = process->processId();
    Q_EMIT changed(folder);
}

QProcess* ClientLauncher::NewProcess(const QString& folder) {
    auto* process = new QProcess(this);
    if (m_environment)
        process->setProcessEnvironment(*m_environment);
    if (m_keptLines == 0) {
        // The client's own messages go where this program's go; its standard output is not read.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    } else {
        process->setProcessChannelMode(QProcess::MergedChannels);
        connect(process, &QProcess::readyReadStandardOutput, this,
                [this, folder] { ReadOutput(folder); });
    }
    return process;
}

void ClientLauncher::ReadOutput(const QString& folder) {
    Client& client = m_clients[folder];
    if (!client.process)
        return;
    client.partLine += client.process->readAllStandardOutput();
    qsizetype end;
    while ((end = client.partLine.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(client.partLine.left(end)).trimmed();
        client.partLine.remove(0, end + 1);
        if (line.isEmpty())
            continue;
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(QFileInfo(folder).fileName()),
                     qUtf8Printable(line));
        client.lastLines.append(line);
        while (client.lastLines.size() > m_keptLines)
            client.lastLines.removeFirst();
    }
    // A line without an end that grows past any sense is taken as it is.
    if (client.partLine.size() > 64 * 1024)
        client.partLine.clear();
}

void ClientLauncher::OnEnded(const QString& folder, LaunchState::Stage stage,
                             QProcess::ExitStatus status, int code) {
    Client& client = m_clients[folder];
    if (client.process && m_keptLines > 0) {
        ReadOutput(folder);
        client.partLine += '\n';
        ReadOutput(folder);
    }
    if (client.process) {
        client.process->disconnect(this);
        client.process->deleteLater();
        client.process = nullptr;
    }
    client.state.stage = stage;
    client.state.exitStatus = status;
    client.state.exitCode = code;
    const bool unasked = stage == LaunchState::Stage::Ended && !m_ending &&
                         !std::exchange(client.quitAsked, false) &&
                         (status == QProcess::CrashExit || code != 0);
    Q_EMIT changed(folder);
    if (unasked)
        Q_EMIT endedUnasked(folder, code, status == QProcess::CrashExit);
    if (m_signingIn.contains(folder))
        SignInOver(folder);
    if (m_ending)
        CheckAllEnded();
}

void ClientLauncher::NoteQuitAsked(const QString& folder) {
    if (m_clients.contains(folder))
        m_clients[folder].quitAsked = true;
}

void ClientLauncher::SignInOver(const QString& folder) {
    QTimer* limit = m_signingIn.take(folder);
    if (limit == nullptr)
        return;
    limit->stop();
    limit->deleteLater();
    StartNext();
}

void ClientLauncher::EndAll(int graceMs) {
    m_ending = true;
    const QStringList queued = m_queue;
    m_queue.clear();
    for (const QString& folder : queued) {
        m_clients[folder].state = {};
        Q_EMIT changed(folder);
    }
    for (const QString& folder : RunningFolders())
        AskToQuit(folder, graceMs);
    // Only this round of ending: clients started after it has ended are not touched.
    const int round = ++m_endRound;
    auto forRemaining = [this, round](void (QProcess::*action)()) {
        if (!m_ending || round != m_endRound)
            return;
        for (Client& client : m_clients) {
            if (client.process)
                (client.process->*action)();
        }
    };
    QTimer::singleShot(graceMs, this, [forRemaining] { forRemaining(&QProcess::terminate); });
    QTimer::singleShot(graceMs + 2000, this, [forRemaining] { forRemaining(&QProcess::kill); });
    // Reported after the caller has connected to it, also when nothing runs.
    QTimer::singleShot(0, this, &ClientLauncher::CheckAllEnded);
}

void ClientLauncher::AskToQuit(const QString& folder, int graceMs) {
    auto* asker = new control::ControlAsker(folder, this);
    connect(asker, &control::ControlAsker::replied, this,
            [this, asker, folder](const control::Reply& reply) {
                asker->deleteLater();
                const bool accepted = reply.outcome == control::Reply::Outcome::Answered &&
                                      reply.answer.value(u"ok"_s).toBool();
                // A client that cannot be asked is told by the signal it also ends on.
                QProcess* process = m_clients[folder].process;
                if (!accepted && process)
                    process->terminate();
            });
    asker->Ask(RequestOf(control::RequestKind::Quit), std::min(graceMs, control::kAnswerTimeoutMs));
}

void ClientLauncher::End(const QString& folder, int graceMs) {
    Cancel(folder);
    const QPointer<QProcess> process = m_clients.value(folder).process;
    if (!process)
        return;
    m_clients[folder].quitAsked = true;
    AskToQuit(folder, graceMs);
    QTimer::singleShot(graceMs, process, [process] { process->terminate(); });
    QTimer::singleShot(graceMs + 2000, process, [process] { process->kill(); });
}

// Runs after each end and once from the timer in EndAll. Clearing m_ending before the signal makes
// it go out once per round and lets a receiver launch again.
void ClientLauncher::CheckAllEnded() {
    if (m_ending && !HasRunning()) {
        m_ending = false;
        Q_EMIT allEnded();
    }
}

} // namespace xy::accounts
