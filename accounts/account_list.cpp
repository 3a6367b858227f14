/*
 * Keeps the folder list in memory and mirrors it to an INI file. The constructor reads the file
 * through QSettings, while each change goes through Save, which merges the current values into the
 * text then on disk. Paths pass through NormalFolder before they are stored or looked up, so
 * finding a folder is a plain string comparison. Reading and writing are separate code, so the
 * keys in Load, Save and OwnedKey have to agree.
 */
#include "account_list.h"

#include "accounts/account_list_file.h"
#include "util/file_replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace xy::accounts {

namespace {

// The keys the list writes; every other line of its file is someone else's and stays.
bool OwnedKey(const QString& section, const QString& key) {
    if (section.compare(u"General"_s, Qt::CaseInsensitive) == 0)
        return key == u"config"_s;
    if (section == u"window"_s)
        return key == u"start_wild"_s || key == u"chart_shown"_s;
    if (section == u"folders"_s) {
        // The array form of QSettings: size, 1\path, 1\config, 2\path and so on. Any number
        // matches, so when a list of three shrinks to two, the old 3\path line is claimed and
        // dropped as well.
        static const QRegularExpression kFolderKey(u"^(size|\\d+\\\\(path|config))$"_s);
        return kFolderKey.match(key).hasMatch();
    }
    return false;
}

QString BoolText(bool on) {
    return on ? u"true"_s : u"false"_s;
}

} // namespace

QString NormalFolder(const QString& path) {
    if (path.trimmed().isEmpty())
        return {};
    // A folder reached through a link is the folder itself: one row, one client.
    const QFileInfo info(path);
    // canonicalFilePath is empty for a path that does not exist; such a folder gets its cleaned
    // absolute path instead, so /a/b/../c becomes /a/c.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QStringList AccountFoldersUnder(const QString& parent) {
    static const QStringList kFoldersOfAClient = {u"ckwz"_s, u"cktp"_s};
    QStringList folders;
    const QFileInfoList children =
        QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& child : children) {
        if (!kFoldersOfAClient.contains(child.fileName()))
            folders.append(child.absoluteFilePath());
    }
    return folders;
}

AccountList::AccountList(QString file) : m_file(std::move(file)) {
    Load();
}

QString AccountList::DefaultFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(u"accounts.ini"_s);
}

int AccountList::IndexOf(const QString& path) const {
    // A blank path becomes an empty string, which no entry holds because Add and Load both refuse
    // it, so the result is -1.
    const QString folder = NormalFolder(path);
    for (int i = 0; i < m_folders.size(); ++i) {
        if (m_folders[i].path == folder)
            return i;
    }
    return -1;
}

bool AccountList::Add(const QString& path, const QString& config) {
    const QString folder = NormalFolder(path);
    if (folder.isEmpty() || IndexOf(folder) >= 0)
        return false;
    m_folders.append({folder, config});
    Save();
    return true;
}

bool AccountList::Remove(const QString& path) {
    const int index = IndexOf(path);
    if (index < 0)
        return false;
    m_folders.removeAt(index);
    Save();
    return true;
}

void AccountList::SetConfig(const QString& config) {
    m_config = config;
    Save();
}

QString AccountList::ConfigFor(const QString& path) const {
    const int index = IndexOf(path);
    // A folder that is not listed gets the list's config too, just like a listed one without its
    // own.
    if (index >= 0 && !m_folders[index].config.isEmpty())
        return m_folders[index].config;
    return m_config;
}

void AccountList::SetStartWildOnLaunch(bool on) {
    m_startWild = on;
    Save();
}

void AccountList::SetChartShown(bool shown) {
    m_chartShown = shown;
    Save();
}

// Fills the members directly and never calls Save, so opening a list does not touch its file. Of
// two entries for the same folder the first one wins, together with its config.
void AccountList::Load() {
    QSettings file(m_file, QSettings::IniFormat);
    m_config = file.value(u"config"_s).toString();
    m_startWild = file.value(u"window/start_wild"_s, false).toBool();
    m_chartShown = file.value(u"window/chart_shown"_s, false).toBool();
    const int count = file.beginReadArray(u"folders"_s);
    for (int i = 0; i < count; ++i) {
        file.setArrayIndex(i);
        const QString folder = NormalFolder(file.value(u"path"_s).toString());
        // A hand-edited file may name a folder twice or leave a path empty.
        if (!folder.isEmpty() && IndexOf(folder) < 0)
            m_folders.append({folder, file.value(u"config"_s).toString()});
    }
    file.endArray();
}

void AccountList::Save() {
    QFileInfo info(m_file);
    QDir().mkpath(info.absolutePath());
    // The file is read again at each save, so foreign lines added since Load survive, while the
    // owned keys take the values held in memory.
    QString oldText;
    QFile old(m_file);
    if (old.open(QIODevice::ReadOnly))
        oldText = QString::fromUtf8(old.readAll());
    old.close();

    IniSection general{u"General"_s, {}};
    // An empty config adds no value, and RewriteIni then drops the old line, so clearing the
    // config removes the key.
    if (!m_config.isEmpty())
        general.values.append({u"config"_s, m_config});
    const IniSection window{
        u"window"_s,
        {{u"start_wild"_s, BoolText(m_startWild)}, {u"chart_shown"_s, BoolText(m_chartShown)}}};
    IniSection folders{u"folders"_s, {}};
    for (int i = 0; i < m_folders.size(); ++i) {
        // QSettings numbers array entries from 1 in the file but from 0 in setArrayIndex: the
        // folder at index 0 is written as 1\path.
        const QString n = QString::number(i + 1);
        folders.values.append({n + u"\\path"_s, m_folders[i].path});
        if (!m_folders[i].config.isEmpty())
            folders.values.append({n + u"\\config"_s, m_folders[i].config});
    }
    folders.values.append({u"size"_s, QString::number(m_folders.size())});
    m_saved = ReplaceFileContent(
        m_file, RewriteIni(oldText, {general, window, folders}, OwnedKey).toUtf8());
}

} // namespace xy::accounts
