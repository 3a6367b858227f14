#pragma once

// Pictures of every window as designed, for people to check the layouts and the Chinese text
// (the option --screenshots of the client).

#include "message_box.h"

#include <QString>
#include <QStringList>

namespace xy::ui {

// Opens every window without saved positions, grabs each into dir/<name>.png and closes them
// again. Returns the files written; a window that could not be saved is missing from the list.
// The sign-in window shows without its browser, which lives in the sign-in helper.
// Window thread only; needs a QApplication.
QStringList SaveWindowScreenshots(const QString& dir, const QString& caption);

// Saves the box that request shows into file, as a PNG; false when it could not be saved.
bool SaveMessageBoxScreenshot(const QString& file, const MessageRequest& request);

} // namespace xy::ui
