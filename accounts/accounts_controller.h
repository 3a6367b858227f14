#pragma once

// What the accounts window does, without the window: the list of folders (saved at once), the
// model that shows them, the clients started from here, and the requests sent to a client.

#include "control/control_protocol.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace xy::accounts {

class AccountList;
class AccountsModel;
class ClientEndedNews;
class ClientLauncher;

class AccountsController : public QObject {
    Q_OBJECT
public:
    // The list must outlive the controller.
    explicit AccountsController(AccountList* list, QObject* parent = nullptr);
    ~AccountsController() override;

    AccountList* List() const { return m_list; }
    AccountsModel* Model() const { return m_model; }
    ClientLauncher* Launcher() const { return m_launcher; }

    // The config file for this run, in place of the list's own (--config); not saved.
    void SetConfigOverride(const QString& config) { m_configOverride = config; }

    // False when the folder is listed already, or when it is not a folder that can be listed.
    bool AddFolder(const QString& folder);
    // Every folder right under parent, in the order of their names; hidden ones and a working
    // folder's own (ckwz, cktp) are left out.
    struct Added {
        QStringList folders; // as listed now
        int listedAlready = 0;
    };
    Added AddFoldersUnder(const QString& parent);
    // A folder whose client waits in the queue is taken out of it first.
    bool RemoveFolder(const QString& folder);

    // Starts (or queues) the folder's client when ActionsFor allows it.
    bool Launch(const QString& folder, bool startWild);
    // Every folder whose client may be started; returns how many were.
    int LaunchAll(bool startWild);

    // Sends one request to the folder's client; the outcome comes as requestFinished.
    void Send(const QString& folder, control::RequestKind kind);

Q_SIGNALS:
    // ok false with the reason (in the user's words) when the client refused or did not answer.
    void requestFinished(const QString& folder, xy::control::RequestKind kind, bool ok,
                         const QString& reason);

private:
    void FoldersChanged();

    AccountList* m_list;
    ClientLauncher* m_launcher;
    AccountsModel* m_model;
    QString m_configOverride;
    ClientEndedNews* m_endedNews;
};

} // namespace xy::accounts
