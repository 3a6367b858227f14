#pragma once

// The accounts list's INI file rewritten in place: the keys the list owns get their new values
// where they stood, and everything else in the file (comments, keys of other programs or of a
// later version, lines that are not keys at all) stays as it was, where it was. The file stays
// readable by QSettings, which reads it.

#include <QList>
#include <QString>

#include <utility>

namespace xy::accounts {

struct IniSection {
    QString name;                              // General for the keys before any section
    QList<std::pair<QString, QString>> values; // key, value, in order
};

// The new text of the file: its old text with every key of the sections that the owned(section,
// key) test claims replaced by the sections' values.
QString RewriteIni(const QString& oldText, const QList<IniSection>& sections,
                   bool (*owned)(const QString& section, const QString& key));

// A value as QSettings reads it back from an INI file.
QString IniValueText(const QString& value);

} // namespace xy::accounts
