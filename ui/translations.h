#pragma once

// Qt's own Chinese translations, so that the standard buttons of message boxes and dialogs read
// 是 / 否 / 确定 as on a Chinese desktop.

class QCoreApplication;

namespace xy::ui {

// Loads qtbase_zh_CN from Qt's translations folder into app. Returns false when the file is
// missing (the buttons then keep Qt's English texts).
bool InstallChineseTranslations(QCoreApplication& app);

} // namespace xy::ui
