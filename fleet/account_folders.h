#pragma once

// The account folders the fleet runs: every folder directly under its root (hidden ones, such as
// the fleet's own .xingye-fleet, and a working folder's own ckwz and cktp left out), looked at
// again whenever the root changes and every few seconds, or the accounts window's list. Each
// with the config.ini its client is started with and what it starts once logged in.

#include "fleet/fleet_shard.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;

namespace xy::fleet {

struct AccountFolder {
    QString path;   // absolute, links resolved
    QString config; // --config for its client; empty: none
    QString start;  // wild, plan or empty

    bool operator==(const AccountFolder&) const = default;
};

struct FolderDefaults {
    QString config; // for folders without a config.ini of their own
    QString start;  // for folders whose options.ini does not choose
};

class AccountFolders : public QObject {
    Q_OBJECT
public:
    static constexpr int kRescanMs = 5000;

    // Under root; or, with accountsFile set, the folders of that list.
    AccountFolders(QString root, QString accountsFile, FolderDefaults defaults,
                   QObject* parent = nullptr);
    ~AccountFolders() override;

    // Looks now and from now on; changed follows every change, the first look included.
    void Watch(int rescanMs = kRescanMs);
    // From the next look on, only the folders of this shard (all of them by default).
    void SetShard(const FleetShard& shard) { m_shard = shard; }
    void Rescan();
    const QList<AccountFolder>& Folders() const { return m_folders; }
    // The folder of that name (its last path element), when it is one of them.
    const AccountFolder* Named(const QString& name) const;

Q_SIGNALS:
    void changed();

private:
    QList<AccountFolder> Scan() const;
    AccountFolder Described(const QString& path, const QString& listedConfig) const;

    QString m_root;
    QString m_accountsFile;
    FolderDefaults m_defaults;
    FleetShard m_shard;
    QList<AccountFolder> m_folders;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_timer = nullptr;
    bool m_looked = false; // changed has followed the first look
};

} // namespace xy::fleet
