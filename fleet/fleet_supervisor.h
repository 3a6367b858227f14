#pragma once

// The fleet's clients: one per account folder, started through the accounts window's launcher
// (at most K signing in at once, a gap between two starts), watched through the same model of
// the accounts' states, started again after an end by itself as RestartPolicy says, and ended
// when their folder goes or the fleet ends.

#include "fleet/account_folders.h"
#include "fleet/restart_policy.h"

#include "control/control_protocol.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QTimer;

namespace xy::accounts {
class AccountsModel;
class ClientLauncher;
} // namespace xy::accounts

namespace xy::fleet {

// What the fleet does about one account, beside what its client says.
struct Supervision {
    enum class Stage {
        Supervised, // its client runs, is queued or has been asked to end
        Waiting,    // ended by itself; started again at restartAtMs
        Stayed,     // ended in a way another start cannot mend (its exit code)
        Failed,     // too many starts in too short a time: given up, lastLines tell why
        Stopped,    // ended because it was asked to
    };
    Stage stage = Stage::Supervised;
    int exitCode = 0;
    qint64 restartAtMs = 0;
    QStringList lastLines;
};

QString StageName(Supervision::Stage stage);

class FleetSupervisor : public QObject {
    Q_OBJECT
public:
    static constexpr int kKeptLines = 20;

    FleetSupervisor(AccountFolders* folders, QObject* parent = nullptr);
    ~FleetSupervisor() override;

    accounts::ClientLauncher* Launcher() const { return m_launcher; }
    accounts::AccountsModel* Model() const { return m_model; }
    AccountFolders* Folders() const { return m_folders; }

    // Restart waits are multiplied by this (tests shorten them).
    void SetWaitScale(double scale) { m_waitScale = scale; }
    void SetClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // Other fleets run other folders of the same root (--shard): see
    // RestartPolicy::WhileHandedOver.
    void SetFoldersShared(bool shared) { m_foldersShared = shared; }

    // Begins: every folder's client is started (or queued) and the model asks them.
    void Start(int pollMs = 1000, int answerTimeoutMs = 2500);
    Supervision State(const QString& folder) const;

    // A person's requests. Launch starts a client that does not run (a fresh count of starts);
    // End ends it for good; Restart ends it and starts it again; the rest go over its channel.
    void Launch(const QString& folder);
    void End(const QString& folder);
    void Restart(const QString& folder);
    void Send(const QString& folder, control::RequestKind kind,
              std::function<void(bool ok, const QString& reason)> done = {});

    // Ends every client; ended follows once none runs.
    void EndAll();

Q_SIGNALS:
    void ended();
    void supervisionChanged(const QString& folder);

private:
    struct Account;

    void OnFoldersChanged();
    void OnEndedUnasked(const QString& folder, int exitCode, bool crashed);
    void OnLaunchChanged(const QString& folder);
    void StartClient(const QString& folder);
    Account* Find(const QString& folder) const;

    AccountFolders* m_folders;
    accounts::ClientLauncher* m_launcher;
    accounts::AccountsModel* m_model;
    QHash<QString, std::shared_ptr<Account>> m_accounts;
    double m_waitScale = 1.0;
    std::function<qint64()> m_clock;
    bool m_started = false;
    bool m_ending = false;
    bool m_foldersShared = false;
};

} // namespace xy::fleet
