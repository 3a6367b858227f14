/*
 * Ties together the stored list, the launcher and the model of rows. A change goes to the list
 * first, and FoldersChanged then hands the model the complete list. Whether a folder may be
 * launched or removed is decided by ActionsFor from its row as last seen. The list is not owned
 * and has to stay valid while the controller is in use; the launcher, the model and the news are
 * children of the controller.
 */
#include "accounts_controller.h"

#include "accounts/account_list.h"
#include "accounts/account_texts.h"
#include "accounts/accounts_model.h"
#include "accounts/client_ended_news.h"
#include "accounts/client_launcher.h"
#include "accounts/request_of.h"
#include "control/control_client.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace xy::accounts {

AccountsController::AccountsController(AccountList* list, QObject* parent)
    : QObject(parent), m_list(list), m_launcher(new ClientLauncher(this)),
      m_model(new AccountsModel(m_launcher, this)), m_endedNews(new ClientEndedNews(this)) {
    connect(m_model, &AccountsModel::phaseSeen, m_launcher, &ClientLauncher::NotePhase);
    connect(m_launcher, &ClientLauncher::endedUnasked, m_endedNews, &ClientEndedNews::Tell);
    FoldersChanged();
}

// Left to QObject, the children would be deleted in the order they were created, the launcher
// before the model.
AccountsController::~AccountsController() {
    // The model listens to the launcher: it goes first.
    delete m_model;
    m_model = nullptr;
}

bool AccountsController::AddFolder(const QString& folder) {
    if (!m_list->Add(folder))
        return false;
    FoldersChanged();
    return true;
}

AccountsController::Added AccountsController::AddFoldersUnder(const QString& parent) {
    Added added;
    for (const QString& child : AccountFoldersUnder(parent)) {
        if (m_list->Add(child))
            added.folders.append(NormalFolder(child));
        else
            ++added.listedAlready;
    }
    // The model is refreshed once after the loop, not per folder. With three children of which one
    // is listed, folders holds two and listedAlready is 1.
    if (!added.folders.isEmpty())
        FoldersChanged();
    return added;
}

bool AccountsController::RemoveFolder(const QString& folder) {
    const QString listed = NormalFolder(folder);
    const int row = m_model->RowOf(listed);
    // A queued row does not allow removal, so its launch is cancelled first. The row is read again
    // below, and the removal goes on only if it no longer shows as queued or running.
    if (row >= 0 && m_model->Row(row).launch.stage == LaunchState::Stage::Queued)
        m_launcher->Cancel(listed);
    // A client started here still runs: the folder stays until it ends.
    if (row >= 0 && !ActionsFor(m_model->Row(row)).remove)
        return false;
    if (!m_list->Remove(listed))
        return false;
    FoldersChanged();
    return true;
}

bool AccountsController::Launch(const QString& folder, bool startWild) {
    const int row = m_model->RowOf(folder);
    if (row < 0 || !ActionsFor(m_model->Row(row)).launch)
        return false;
    // The override for this run goes before both the folder's own config and the list's.
    const QString config =
        m_configOverride.isEmpty() ? m_list->ConfigFor(folder) : m_configOverride;
    // The row's place in the list: each client's main window opens on a spot of its own.
    m_launcher->Launch(folder, {.config = config, .startWild = startWild, .cascade = row});
    return true;
}

int AccountsController::LaunchAll(bool startWild) {
    int launched = 0;
    // Launch refuses rows whose reach is not NoClient, so folders with a running client and those
    // not asked yet are passed over and not counted.
    for (const ListedFolder& folder : m_list->Folders())
        launched += Launch(folder.path, startWild) ? 1 : 0;
    return launched;
}

void AccountsController::Send(const QString& folder, control::RequestKind kind) {
    // Noted before the request goes out, so the launcher knows of the quit before the client can
    // act on it.
    if (kind == control::RequestKind::Quit)
        m_launcher->NoteQuitAsked(folder);
    auto* asker = new control::ControlAsker(folder, this);
    connect(asker, &control::ControlAsker::replied, this,
            [this, asker, folder, kind](const control::Reply& reply) {
                // The asker is still emitting its signal here, so it may only be deleted later.
                // Each request has its own, and one left without a reply goes with the controller.
                asker->deleteLater();
                const bool ok = ReplyAccepted(reply);
                // Worked out for accepted requests too, so the reason means something only when ok
                // is false.
                const QString reason = ReplyReason(reply);
                Q_EMIT requestFinished(folder, kind, ok, reason);
                // The row shows the request's effect without waiting for the next second.
                m_model->PollNow();
            });
    asker->Ask(RequestOf(kind));
}

void AccountsController::FoldersChanged() {
    QStringList folders;
    for (const ListedFolder& folder : m_list->Folders())
        folders.append(folder.path);
    m_model->SetFolders(folders);
}

} // namespace xy::accounts
