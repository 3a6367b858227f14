#pragma once

// "导出诊断包" in the main window's tools menu: the working folder's diagnostics bundle
// (diag/bundle.h) with this client's own status, made off the window thread and written where
// the player chooses; the status log says where it went or why it could not be written.
//
//   DiagnosticsController diagnostics(folder.root, log, [&] { return StatusAnswer(...); });
//   diagnostics.AttachMainWindow(windows.Main());

#include "session/status_log.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace xy::ui {
class MainWindow;
}

namespace xy::controllers {

class DiagnosticsController : public QObject {
    Q_OBJECT
public:
    using StatusSource = std::function<QJsonObject()>;
    // The file the player chooses, from the suggested one; empty: none chosen.
    using PathChooser = std::function<QString(QWidget* parent, const QString& suggested)>;

    // chooser empty: a save dialog.
    DiagnosticsController(QString folder, StatusLog& log, StatusSource status,
                          PathChooser chooser = {}, QObject* parent = nullptr);

    // Adds "导出诊断包" to the main window's tools menu.
    void AttachMainWindow(ui::MainWindow* main);
    // Makes the bundle and writes it to path; exported() tells how it went.
    void ExportTo(const QString& path);

Q_SIGNALS:
    void exported(bool written, const QString& path);

private:
    void AskForPath(QWidget* parent);

    QString m_folder;
    StatusLog& m_log;
    StatusSource m_status;
    PathChooser m_chooser;
};

} // namespace xy::controllers
