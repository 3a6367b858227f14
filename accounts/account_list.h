#pragma once

// The accounts the accounts window looks after: working folders, each with the config.ini its
// client is started with (its own, or the list's one, or none), kept in an INI file of their own.
// Every change is written at once, so that a window that is killed loses nothing; what else the
// file holds (comments, lines it does not know) is kept as it is. A folder is kept by its real
// path, so that one reached through a link is listed once.

#include <QList>
#include <QString>
#include <QStringList>

namespace xy::accounts {

struct ListedFolder {
    QString path;   // absolute, links resolved (cleaned only, while the folder does not exist)
    QString config; // --config for this folder's client; empty: the list's one
};

class AccountList {
public:
    // The list kept in file (which need not exist yet).
    explicit AccountList(QString file);

    // accounts.ini in the user's configuration folder of this program.
    static QString DefaultFile();

    const QString& File() const { return m_file; }
    const QList<ListedFolder>& Folders() const { return m_folders; }
    int IndexOf(const QString& path) const;

    // False when the folder is already listed (under any spelling of its path).
    bool Add(const QString& path, const QString& config = {});
    bool Remove(const QString& path);

    // The config.ini every folder without its own is started with; empty: none.
    const QString& Config() const { return m_config; }
    void SetConfig(const QString& config);
    // The config file a folder's client is started with.
    QString ConfigFor(const QString& path) const;

    // The window's remembered choices.
    bool StartWildOnLaunch() const { return m_startWild; }
    void SetStartWildOnLaunch(bool on);
    bool ChartShown() const { return m_chartShown; }
    void SetChartShown(bool shown);

    // False when the file could not be written (the last change is then only in memory).
    bool Saved() const { return m_saved; }

private:
    void Load();
    void Save();

    QString m_file;
    QList<ListedFolder> m_folders;
    QString m_config;
    bool m_startWild = false;
    bool m_chartShown = false;
    bool m_saved = true;
};

// The form in which a folder is kept and compared.
QString NormalFolder(const QString& path);

// Every folder right under parent that may be an account's, in the order of their names: hidden
// ones and a working folder's own (ckwz, cktp) are left out. Absolute, not yet normal.
QStringList AccountFoldersUnder(const QString& parent);

} // namespace xy::accounts
