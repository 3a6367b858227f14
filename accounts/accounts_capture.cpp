/*
 * Runs an unattended session that ends in a picture of the window and an exit code. Begin starts
 * two timers: one calls Check again and again, the other sets the limit for the whole wait. Check
 * launches the clients once, waits for all accounts to qualify and then schedules Save. Success, a
 * failed write and a timeout all go through End, which emits finished only after the launcher
 * reports that its clients have ended.
 */
#include "accounts_capture.h"

#include "accounts/account_list.h"
#include "accounts/accounts_controller.h"
#include "accounts/accounts_model.h"
#include "accounts/accounts_window.h"
#include "accounts/client_launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace xy::accounts {

AccountsCapture::AccountsCapture(AccountsController* controller, AccountsWindow* window,
                                 QString pngFile, bool startWild, QObject* parent)
    : QObject(parent), m_controller(controller), m_window(window), m_pngFile(std::move(pngFile)),
      m_startWild(startWild), m_check(new QTimer(this)), m_limit(new QTimer(this)) {
    connect(m_check, &QTimer::timeout, this, &AccountsCapture::Check);
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, [this] {
        std::fprintf(stderr,
                     "xingye-accounts: --capture: after %d s not every account had fought "
                     "%d battles: %s\n",
                     static_cast<int>(m_limit->interval() / 1000), kBattles,
                     qPrintable(Laggards()));
        End(1);
    });
}

void AccountsCapture::Begin(int limitMs) {
    if (m_controller->Model()->rowCount() == 0) {
        std::fprintf(stderr, "xingye-accounts: --capture: no folder is listed in %s\n",
                     qPrintable(m_controller->List()->File()));
        // Emitted from the event loop and not from within Begin, so a caller that connects or
        // enters the loop just after this call still gets it.
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(1); });
        return;
    }
    m_window->ShowChart(true);
    m_limit->start(limitMs);
    m_check->start(200);
}

bool AccountsCapture::AllFought() const {
    const AccountsModel* model = m_controller->Model();
    // An empty model would count as done, which is why Begin turns that case away before the
    // timers start.
    for (int row = 0; row < model->rowCount(); ++row) {
        const AccountRow& account = model->Row(row);
        // Its battles per hour too, so that the picture shows the sums.
        if (account.reach != AccountRow::Reach::Answered || account.status.battles < kBattles ||
            !account.battlesPerHour)
            return false;
    }
    return true;
}

QString AccountsCapture::Laggards() const {
    QStringList laggards;
    const AccountsModel* model = m_controller->Model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const AccountRow& account = model->Row(row);
        if (account.reach != AccountRow::Reach::Answered || account.status.battles < kBattles)
            laggards.append(u"%1 (%2, %3 battles)"_s
                                .arg(QDir::toNativeSeparators(account.folder), StateText(account))
                                .arg(account.status.battles));
    }
    return laggards.join(u", "_s);
}

// A row leaves Unknown with its first reply, whatever the outcome, so a silent client does not
// hold up the launch of the others.
bool AccountsCapture::AllAsked() const {
    const AccountsModel* model = m_controller->Model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->Row(row).reach == AccountRow::Reach::Unknown)
            return false;
    }
    return true;
}

void AccountsCapture::Check() {
    if (m_ending)
        return;
    // Only a folder known to have no client of its own is given one.
    if (!m_launched && AllAsked()) {
        // Set before the call so that later ticks, 200 ms apart, only wait and do not launch
        // again.
        m_launched = true;
        m_controller->LaunchAll(m_startWild);
    }
    if (!m_launched || !AllFought())
        return;
    // Both timers stop here, since a further tick would schedule a second picture and the limit
    // could still report failure during the delay before Save.
    m_check->stop();
    m_limit->stop();
    // The plot shows where each account stands at the moment of the picture.
    m_controller->Model()->SampleNow();
    // One more turn of the event loop, so that the window has drawn what it was just given.
    QTimer::singleShot(500, this, &AccountsCapture::Save);
}

void AccountsCapture::Save() {
    QDir().mkpath(QFileInfo(m_pngFile).absolutePath());
    if (!m_window->grab().save(m_pngFile)) {
        std::fprintf(stderr, "xingye-accounts: --capture: cannot write %s\n",
                     qPrintable(m_pngFile));
        End(1);
        return;
    }
    std::printf("%s\n", qPrintable(m_pngFile));
    // A piped stdout is buffered; the flush lets a reader have the path before the clients have
    // finished ending.
    std::fflush(stdout);
    End(0);
}

void AccountsCapture::End(int exitCode) {
    // The first exit code wins: a later call neither changes it nor connects a second time.
    if (m_ending)
        return;
    m_ending = true;
    m_check->stop();
    m_limit->stop();
    ClientLauncher* launcher = m_controller->Launcher();
    // Connected before EndAll, so that a signal emitted during that very call is not missed.
    connect(
        launcher, &ClientLauncher::allEnded, this, [this, exitCode] { Q_EMIT finished(exitCode); },
        Qt::SingleShotConnection);
    launcher->EndAll();
}

} // namespace xy::accounts
