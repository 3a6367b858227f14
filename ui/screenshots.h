#pragma once

// Pictures of every window as designed, for people to check the layouts and the Chinese text
// (the option --screenshots of the client).

#include <QString>
#include <QStringList>

namespace xy::ui {

// Opens every window without saved positions, grabs each into dir/<name>.png and closes them
// again. Returns the files written; a window that could not be saved is missing from the list.
// Window thread only; needs a QApplication.
QStringList SaveWindowScreenshots(const QString& dir, const QString& caption,
                                  bool withBrowser = true);

} // namespace xy::ui
