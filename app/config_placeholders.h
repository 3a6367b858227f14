#pragma once

// The example config.ini (dist/config.ini.example) ships with placeholder addresses under
// example.invalid, a name that never resolves. A copy that still holds one can never play: it is
// recognised before the start and said in words, instead of ending in a failed download.

#include "app/service_settings.h"

#include <QString>
#include <QStringList>

namespace xy::app {

// The keys of config.ini whose value is still one of the example's placeholders, in the file's
// order ("login_host", "update_file_url" …); empty when none is.
QStringList PlaceholderKeys(const ServiceSettings& settings);

// What the player is told about them, naming the file and the keys; empty when keys is empty.
QString PlaceholderMessage(const QString& configFile, const QStringList& keys);

} // namespace xy::app
