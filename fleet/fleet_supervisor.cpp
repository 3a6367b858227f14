/*
 * Keeps one client per account folder going. A change of the folders adds or drops Account
 * entries, and StartClient hands each new one to the launcher. The launcher's signals come back
 * through OnLaunchChanged and OnEndedUnasked, where the entry's RestartPolicy chooses between
 * leaving the client down, giving up, and a timer that leads to StartClient again. Folder changes
 * have no effect before Start, and after EndAll no client is started any more.
 */
#include "fleet_supervisor.h"

#include "accounts/account_texts.h"
#include "accounts/accounts_model.h"
#include "accounts/client_launcher.h"
#include "accounts/request_of.h"
#include "control/control_client.h"
#include "util/delay.h"
#include "util/exit_codes.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace xy::fleet {

struct FleetSupervisor::Account {
    AccountFolder folder;
    Supervision supervision;
    RestartPolicy policy;
    // Made at the first wait and owned by the supervisor rather than by this struct, so dropping
    // an account has to delete it explicitly.
    QTimer* restart = nullptr;
    bool restartAfterEnd = false; // a restart asked for: started again once it has ended
};

QString StageName(Supervision::Stage stage) {
    switch (stage) {
    case Supervision::Stage::Supervised:
        return u"supervised"_s;
    case Supervision::Stage::Waiting:
        return u"waiting-restart"_s;
    case Supervision::Stage::Stayed:
        return u"ended"_s;
    case Supervision::Stage::Failed:
        return u"failed"_s;
    case Supervision::Stage::Stopped:
        return u"stopped"_s;
    }
    // Reached only by a value outside the enumeration; with no default label, compilers can warn
    // about a stage left out above.
    return {};
}

FleetSupervisor::FleetSupervisor(AccountFolders* folders, QObject* parent)
    : QObject(parent), m_folders(folders), m_launcher(new accounts::ClientLauncher(this)),
      m_model(new accounts::AccountsModel(m_launcher, this)),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    m_launcher->SetKeptOutputLines(kKeptLines);
    connect(m_model, &accounts::AccountsModel::phaseSeen, m_launcher,
            &accounts::ClientLauncher::NotePhase);
    connect(m_launcher, &accounts::ClientLauncher::endedUnasked, this,
            &FleetSupervisor::OnEndedUnasked);
    connect(m_launcher, &accounts::ClientLauncher::changed, this,
            &FleetSupervisor::OnLaunchChanged);
    // All clients may also have ended while the fleet goes on, so this counts as the fleet's end
    // only after EndAll.
    connect(m_launcher, &accounts::ClientLauncher::allEnded, this, [this] {
        if (m_ending)
            Q_EMIT ended();
    });
    connect(m_folders, &AccountFolders::changed, this, &FleetSupervisor::OnFoldersChanged);
}

FleetSupervisor::~FleetSupervisor() {
    // The model listens to the launcher: it goes first.
    delete m_model;
    m_model = nullptr;
}

void FleetSupervisor::Start(int pollMs, int answerTimeoutMs) {
    // Set before the call below, since OnFoldersChanged returns at once while it is false.
    m_started = true;
    m_model->Start(pollMs, answerTimeoutMs);
    OnFoldersChanged();
}

// An unknown folder gives a default Supervision, whose stage reads Supervised; the answer does not
// show that the folder exists.
Supervision FleetSupervisor::State(const QString& folder) const {
    const Account* account = Find(folder);
    return account ? account->supervision : Supervision{};
}

void FleetSupervisor::OnFoldersChanged() {
    if (!m_started || m_ending)
        return;
    QStringList paths;
    for (const AccountFolder& folder : m_folders->Folders())
        paths.append(folder.path);
    for (auto it = m_accounts.begin(); it != m_accounts.end();) {
        if (paths.contains(it.key())) {
            ++it;
            continue;
        }
        std::fprintf(stderr, "%s\n",
                     qUtf8Printable(u"账号文件夹 %1 已不在，结束它的客户端"_s.arg(it.key())));
        m_launcher->End(it.key());
        delete (*it)->restart;
        it = m_accounts.erase(it);
    }
    m_model->SetFolders(paths);
    for (const AccountFolder& folder : m_folders->Folders()) {
        // Indexing inserts a null pointer for a new folder, which is how new and known are told
        // apart. A known folder only takes over its new settings; they are used at its next start,
        // and a running client is left alone.
        auto& account = m_accounts[folder.path];
        if (account) {
            account->folder = folder;
            continue;
        }
        account = std::make_shared<Account>();
        account->folder = folder;
        StartClient(folder.path);
    }
}

void FleetSupervisor::StartClient(const QString& folder) {
    Account* account = Find(folder);
    if (!account || m_ending)
        return;
    // Stops a pending wait, or a launch by hand would be followed by a second start when the timer
    // fires.
    if (account->restart)
        account->restart->stop();
    // Set before Launch, because OnLaunchChanged treats a client that did not start as held by
    // another fleet only in this stage.
    account->supervision.stage = Supervision::Stage::Supervised;
    account->policy.NoteStart(m_clock());
    // The start mode becomes two flags: "wild" sets the first, "plan" the second, and anything
    // else neither.
    m_launcher->Launch(folder, {account->folder.config, account->folder.start == u"wild"_s,
                                account->folder.start == u"plan"_s, 0});
    Q_EMIT supervisionChanged(folder);
}

void FleetSupervisor::Launch(const QString& folder) {
    Account* account = Find(folder);
    if (!account)
        return;
    // Only a start asked for clears the history; the restart timer calls StartClient directly, so
    // its starts keep counting towards the limit.
    account->policy.Reset();
    StartClient(folder);
}

void FleetSupervisor::End(const QString& folder) {
    Account* account = Find(folder);
    if (!account)
        return;
    if (account->restart)
        account->restart->stop();
    // An End that follows a Restart wins: the start still owed is cancelled.
    account->restartAfterEnd = false;
    account->supervision.stage = Supervision::Stage::Stopped;
    m_launcher->End(folder);
    Q_EMIT supervisionChanged(folder);
}

void FleetSupervisor::Restart(const QString& folder) {
    Account* account = Find(folder);
    if (!account)
        return;
    const auto stage = m_launcher->State(folder).stage;
    // Only a running client has an end to wait for; in any other stage it is launched straight
    // away.
    if (stage != accounts::LaunchState::Stage::Running) {
        Launch(folder);
        return;
    }
    End(folder);
    // Has to come after End, which clears this flag.
    account->restartAfterEnd = true;
}

void FleetSupervisor::Send(const QString& folder, control::RequestKind kind,
                           std::function<void(bool ok, const QString& reason)> done) {
    // Each request has an asker of its own, released with deleteLater because it is still emitting
    // the signal when the reply is handled. The poll afterwards lets the model pick up the effect
    // without waiting for its next round.
    auto* asker = new control::ControlAsker(folder, this);
    connect(asker, &control::ControlAsker::replied, this,
            [this, asker, done](const control::Reply& reply) {
                asker->deleteLater();
                if (done)
                    done(accounts::ReplyAccepted(reply), accounts::ReplyReason(reply));
                m_model->PollNow();
            });
    asker->Ask(accounts::RequestOf(kind));
}

void FleetSupervisor::EndAll() {
    // Set first, so that the ends about to come schedule no restarts and allEnded is passed on as
    // ended.
    m_ending = true;
    for (const auto& account : std::as_const(m_accounts)) {
        if (account->restart)
            account->restart->stop();
    }
    m_launcher->EndAll();
}

void FleetSupervisor::OnLaunchChanged(const QString& folder) {
    Account* account = Find(folder);
    if (!account || m_ending)
        return;
    const auto stage = m_launcher->State(folder).stage;
    // Every verdict in OnEndedUnasked moves the stage away from Supervised, so a repeated change
    // signal does not count the same refusal twice.
    if (m_foldersShared && stage == accounts::LaunchState::Stage::None &&
        account->supervision.stage == Supervision::Stage::Supervised) {
        // Not started: another fleet's client still answers on the folder. Looked at again soon,
        // as after a client that found the folder in use.
        OnEndedUnasked(folder, ExitFolderInUse, false);
        return;
    }
    if (!account->restartAfterEnd)
        return;
    if (stage == accounts::LaunchState::Stage::Ended ||
        stage == accounts::LaunchState::Stage::FailedToStart) {
        // Cleared before the launch is queued, so further change signals cannot queue a second
        // one.
        account->restartAfterEnd = false;
        // Started from the queue once this call has returned: the launcher is still in it.
        QTimer::singleShot(0, this, [this, folder] { Launch(folder); });
    }
}

void FleetSupervisor::OnEndedUnasked(const QString& folder, int exitCode, bool crashed) {
    Account* account = Find(folder);
    if (!account || m_ending)
        return;
    // A folder in use is judged apart only when folders are shared; a crash goes the ordinary way,
    // whatever its exit code.
    const RestartPolicy::Decision decision =
        m_foldersShared && !crashed && exitCode == ExitFolderInUse
            ? account->policy.WhileHandedOver()
            : account->policy.AfterEnd(exitCode, crashed, m_clock());
    Supervision& supervision = account->supervision;
    supervision.exitCode = exitCode;
    supervision.lastLines = m_launcher->LastLines(folder);
    const QString name = QFileInfo(folder).fileName();
    switch (decision.verdict) {
    case RestartPolicy::Verdict::Stay:
        supervision.stage = Supervision::Stage::Stayed;
        std::fprintf(
            stderr, "%s\n",
            qUtf8Printable(
                u"%1：客户端以退出码 %2 结束，重启也无济于事，不再启动"_s.arg(name).arg(exitCode)));
        break;
    case RestartPolicy::Verdict::Failed:
        supervision.stage = Supervision::Stage::Failed;
        std::fprintf(
            stderr, "%s\n",
            qUtf8Printable(u"%1：十分钟内已启动 %2 次，不再重启（最后几行见上）"_s.arg(name).arg(
                RestartPolicy::kStartBurst)));
        break;
    case RestartPolicy::Verdict::Restart: {
        supervision.stage = Supervision::Stage::Waiting;
        // With a wait of 30000 ms and a scale of 0.5, waitMs is 15000 and restartAtMs lies 15000
        // ms after the clock's present time.
        const qint64 waitMs =
            static_cast<qint64>(static_cast<double>(decision.waitMs) * m_waitScale);
        supervision.restartAtMs = m_clock() + waitMs;
        // Made and connected once, then reused; connecting at every wait would start the client
        // several times per timeout.
        if (!account->restart) {
            account->restart = new QTimer(this);
            account->restart->setSingleShot(true);
            connect(account->restart, &QTimer::timeout, this,
                    [this, folder] { StartClient(folder); });
        }
        // The timer's wait also passes through ScaledMs, while restartAtMs and the message use
        // waitMs as it is. The value must fit an int, which is about 24 days.
        account->restart->start(ScaledMs(static_cast<int>(waitMs)));
        // Whole seconds, rounded down: 900 ms is told as 0.
        const qint64 seconds = waitMs / 1000;
        const QString said =
            m_foldersShared && exitCode == ExitFolderInUse
                ? u"%1：另一个 xingye-fleet 的客户端仍在使用这个文件夹，%2 秒后再看"_s.arg(name)
                      .arg(seconds)
                : u"%1：客户端以退出码 %2 结束，%3 秒后重启"_s.arg(name).arg(exitCode).arg(seconds);
        std::fprintf(stderr, "%s\n", qUtf8Printable(said));
        break;
    }
    }
    Q_EMIT supervisionChanged(folder);
}

FleetSupervisor::Account* FleetSupervisor::Find(const QString& folder) const {
    // constFind leaves the table alone, where indexing would insert a null entry that
    // OnFoldersChanged takes for a new folder. The pointer stays valid while the table grows,
    // since the entries are held by shared pointers, but not once the folder is dropped.
    const auto it = m_accounts.constFind(folder);
    return it == m_accounts.cend() ? nullptr : it->get();
}

} // namespace xy::fleet
