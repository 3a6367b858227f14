#pragma once

// The clients the accounts window starts: one `xingye --workdir DIR` process per folder. At most
// kSignInsAtOnce of them sign in at a time (a setting; each one that needs the browser costs a
// browser engine); a sign-in is over once its client's channel reports a phase past signing-in,
// once it has ended, or after kSignInLimitMs. A client with a kept sign-in is past signing-in
// within a second, so many such start in seconds. The others wait in a queue. Ending them asks each
// over its channel first (it then saves its windows' places as on a closed main window), and only a
// client that does not end in time is terminated, then killed.

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

class QTimer;

namespace xy::accounts {

struct LaunchOptions {
    QString config;         // --config, when not empty
    bool startWild = false; // --start wild
    bool startPlan = false; // --start plan (when not startWild)
    // --cascade: the main window, while it has no place of its own, opens this many steps down
    // and right (each row its own, so that the clients' windows do not all cover each other).
    int cascade = 0;
};

struct LaunchState {
    enum class Stage {
        None,          // not started by this window
        Queued,        // waiting for the sign-in before it
        Running,       // started and not ended
        Ended,         // ended by itself, by a request or by a crash
        FailedToStart, // the program could not be run
    };
    Stage stage = Stage::None;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = 0;
    qint64 pid = 0;
};

class ClientLauncher : public QObject {
    Q_OBJECT
public:
    static constexpr int kSignInLimitMs = 120'000;
    static constexpr int kSignInsAtOnce = 3;
    static constexpr int kEndGraceMs = 5'000;

    explicit ClientLauncher(QObject* parent = nullptr);
    ~ClientLauncher() override;

    // The client program beside this one.
    static QString DefaultProgram();
    void SetProgram(const QString& program) { m_program = program; }
    const QString& Program() const { return m_program; }
    void SetSignInLimit(int ms) { m_signInLimitMs = ms; }
    // How many clients may sign in at the same time (at least 1).
    void SetSignInsAtOnce(int count);
    int SignInsAtOnce() const { return m_signInsAtOnce; }
    // At least this long between two clients' starts (0: none), so that logins do not all reach
    // the game in the same second.
    void SetGapBetweenStarts(int ms) { m_gapMs = std::max(0, ms); }
    // Given to every client after its own arguments (--unattended), and its environment (by
    // default this program's as it is at each start).
    void SetClientArguments(const QStringList& arguments) { m_clientArguments = arguments; }
    void SetClientEnvironment(const QProcessEnvironment& environment) {
        m_environment = environment;
    }
    // Keeps the last lines a client writes (its standard output and errors), each also written
    // to this program's standard error behind the folder's name; 0 (the default): the client's
    // errors go straight to this program's and nothing is kept.
    void SetKeptOutputLines(int lines) { m_keptLines = std::max(0, lines); }
    QStringList LastLines(const QString& folder) const { return m_clients.value(folder).lastLines; }

    // Starts the folder's client now, or queues it behind a sign-in under way. A folder whose
    // client runs or waits already is left alone, and so is one whose channel answers when its
    // turn comes.
    void Launch(const QString& folder, const LaunchOptions& options);
    // Takes a waiting folder out of the queue.
    void Cancel(const QString& folder);
    // What the folder's client reports of itself: a phase past signing-in ends its sign-in.
    void NotePhase(const QString& folder, const QString& phase);

    // A quit has been asked of the folder's client: its end is no surprise.
    void NoteQuitAsked(const QString& folder);

    LaunchState State(const QString& folder) const;
    QStringList RunningFolders() const;
    bool HasRunning() const { return !RunningFolders().isEmpty(); }
    // The folders whose sign-in the queue is waiting for.
    QStringList SigningIn() const { return m_signingIn.keys(); }

    // Ends one folder's client as EndAll does (a waiting one leaves the queue); its end is asked.
    void End(const QString& folder, int graceMs = kEndGraceMs);

    // Empties the queue and ends every running client: quit over its channel, terminated after
    // graceMs, killed two seconds later. allEnded follows once none runs (also when none did).
    void EndAll(int graceMs = kEndGraceMs);

Q_SIGNALS:
    void changed(const QString& folder);
    void allEnded();
    // A client started here ended by itself, with a failure's exit code or a crash.
    void endedUnasked(const QString& folder, int exitCode, bool crashed);

private:
    struct Client {
        LaunchState state;
        LaunchOptions options;
        QProcess* process = nullptr;
        bool quitAsked = false;
        QStringList lastLines;
        QByteArray partLine;
    };

    void StartNext();
    void StartNow(const QString& folder);
    QProcess* NewProcess(const QString& folder);
    void ReadOutput(const QString& folder);
    void OnEnded(const QString& folder, LaunchState::Stage stage, QProcess::ExitStatus status,
                 int code);
    void SignInOver(const QString& folder);
    void CheckAllEnded();
    // Asks the client to quit over its channel; one that cannot be asked is terminated.
    void AskToQuit(const QString& folder, int graceMs);

    QString m_program;
    int m_signInLimitMs = kSignInLimitMs;
    QHash<QString, Client> m_clients;
    QStringList m_queue;
    QHash<QString, QTimer*> m_signingIn; // each with its time limit
    int m_signInsAtOnce = kSignInsAtOnce;
    bool m_ending = false;
    int m_endRound = 0;
    int m_gapMs = 0;
    QElapsedTimer m_sinceLastStart;
    QTimer* m_gapTimer = nullptr;
    QStringList m_clientArguments;
    std::optional<QProcessEnvironment> m_environment;
    int m_keptLines = 0;
};

} // namespace xy::accounts
