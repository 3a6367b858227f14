/*
 * Holds folders and their optional config files in memory and mirrors them to an INI file. The
 * constructor reads that file once; after that each change rewrites the whole of it, and m_saved
 * records whether the write worked. Folders are stored and looked up in the form NormalFolder
 * gives them, so lookups, additions and removals accept a relative or untidy path.
 */
#include "account_list.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace xy::accounts {

QString NormalFolder(const QString& path) {
    // QFileInfo defines no absolute path for an empty name, so blank input ends here. Callers take
    // the empty result as "not a folder".
    if (path.trimmed().isEmpty())
        return {};
    // Relative paths resolve against the current directory: in /home/u, "x/../bots/" becomes
    // "/home/u/bots". Symbolic links are not followed.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

AccountList::AccountList(QString file) : m_file(std::move(file)) {
    Load();
}

QString AccountList::DefaultFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(u"accounts.ini"_s);
}

// A blank path gives -1, since neither Add nor Load lets an empty folder into the list.
int AccountList::IndexOf(const QString& path) const {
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
    if (index >= 0 && !m_folders[index].config.isEmpty())
        return m_folders[index].config;
    // An unlisted folder gets the common config too, not an error.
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

void AccountList::Load() {
    QSettings file(m_file, QSettings::IniFormat);
    m_config = file.value(u"config"_s).toString();
    m_startWild = file.value(u"window/start_wild"_s, false).toBool();
    m_chartShown = file.value(u"window/chart_shown"_s, false).toBool();
    const int count = file.beginReadArray(u"folders"_s);
    for (int i = 0; i < count; ++i) {
        file.setArrayIndex(i);
        // Inside the array, keys belong to the current element, so "config" below is the folder's
        // own and not the common one read earlier.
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
    QSettings file(m_file, QSettings::IniFormat);
    // Without this, elements of a longer earlier list would stay in the file: going from three
    // folders to two would leave the third one's keys behind.
    file.clear();
    if (!m_config.isEmpty())
        file.setValue(u"config"_s, m_config);
    file.setValue(u"window/start_wild"_s, m_startWild);
    file.setValue(u"window/chart_shown"_s, m_chartShown);
    file.beginWriteArray(u"folders"_s, static_cast<int>(m_folders.size()));
    for (int i = 0; i < m_folders.size(); ++i) {
        file.setArrayIndex(i);
        file.setValue(u"path"_s, m_folders[i].path);
        if (!m_folders[i].config.isEmpty())
            file.setValue(u"config"_s, m_folders[i].config);
    }
    file.endArray();
    // The write happens here instead of at some later moment, so the status read next covers this
    // change.
    file.sync();
    m_saved = file.status() == QSettings::NoError;
}

} // namespace xy::accounts
