/*
 * Keeps a list of account folders up to date and signals when it differs from the one before. A
 * timer and a file watcher both lead to Rescan, which builds a new list with Scan, compares it and
 * swaps it in. Scan takes its folders from the accounts file if one is set, otherwise from the
 * root, lets Described settle each one's config and start, and then applies the shard. Comparison
 * covers all three fields, so an edited choice is signalled like a new folder.
 */
#include "account_folders.h"

#include "accounts/account_list.h"
#include "util/play_options.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace xy::fleet {

AccountFolders::AccountFolders(QString root, QString accountsFile, FolderDefaults defaults,
                               QObject* parent)
    : QObject(parent), m_root(std::move(root)), m_accountsFile(std::move(accountsFile)),
      m_defaults(std::move(defaults)) {}

AccountFolders::~AccountFolders() = default;

// Timer and watcher are created once; a later call only sets a new interval and looks again. The
// first look happens inside this call, so changed must be connected before it to be heard.
void AccountFolders::Watch(int rescanMs) {
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &AccountFolders::Rescan);
        m_watcher = new QFileSystemWatcher(this);
        const QString watched = m_accountsFile.isEmpty() ? m_root : m_accountsFile;
        if (QFileInfo::exists(watched))
            m_watcher->addPath(watched);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &AccountFolders::Rescan);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &AccountFolders::Rescan);
    }
    // The timer also catches what the watcher does not see, such as an options.ini edited inside
    // an account folder.
    m_timer->start(rescanMs);
    Rescan();
}

void AccountFolders::Rescan() {
    QList<AccountFolder> now = Scan();
    // A list file replaced by its writer is a new file to watch.
    if (m_watcher && !m_accountsFile.isEmpty() && m_watcher->files().isEmpty() &&
        QFileInfo::exists(m_accountsFile))
        m_watcher->addPath(m_accountsFile);
    // m_looked lets the first look through even when it finds no folders and so equals the empty
    // starting list.
    if (now == m_folders && m_looked)
        return;
    m_looked = true;
    m_folders = std::move(now);
    Q_EMIT changed();
}

// The pointer leads into m_folders and must not be kept across a Rescan, which may replace the
// list. If two listed folders share a last path element, the first one is returned.
const AccountFolder* AccountFolders::Named(const QString& name) const {
    if (name.isEmpty())
        return nullptr;
    for (const AccountFolder& folder : m_folders) {
        if (QFileInfo(folder.path).fileName() == name)
            return &folder;
    }
    return nullptr;
}

QList<AccountFolder> AccountFolders::Scan() const {
    QList<AccountFolder> folders;
    if (!m_accountsFile.isEmpty()) {
        const accounts::AccountList list(m_accountsFile);
        for (const accounts::ListedFolder& listed : list.Folders())
            folders.append(Described(listed.path, list.ConfigFor(listed.path)));
    } else {
        for (const QString& child : accounts::AccountFoldersUnder(m_root))
            folders.append(Described(accounts::NormalFolder(child), {}));
    }
    // The shard is decided by folder name alone, for both sources, so a folder's place on disk
    // does not matter.
    folders.removeIf([this](const AccountFolder& folder) {
        return !ShardHolds(m_shard, QFileInfo(folder.path).fileName());
    });
    return folders;
}

AccountFolder AccountFolders::Described(const QString& path, const QString& listedConfig) const {
    AccountFolder folder{path, listedConfig, m_defaults.start};
    // The config from the list wins, then the folder's own config.ini, then the default.
    const QString own = QDir(path).filePath(u"config.ini"_s);
    if (folder.config.isEmpty())
        folder.config = QFileInfo(own).isFile() ? own : m_defaults.config;
    const PlayOptionsFile options =
        PlayOptionsFile::Load(QDir(path).filePath(PlayOptionsFile::FileName()));
    // With a default of "plan", "wild" replaces it and "none" clears it, while a missing or
    // unknown value leaves "plan" in place.
    const QString chosen = options.Value(u"fleet"_s, u"start"_s).value_or(QString()).trimmed();
    if (chosen == u"wild"_s || chosen == u"plan"_s)
        folder.start = chosen;
    else if (chosen == u"none"_s)
        folder.start.clear();
    return folder;
}

} // namespace xy::fleet
