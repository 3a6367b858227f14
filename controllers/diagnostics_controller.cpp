/*
 * Turns a menu click into a zip file on disk. The click asks for a path, the path starts a job
 * through RunOffThread, and the job's outcome comes back as a status log line and the exported
 * signal. ExportTo can also be called with a path directly, which skips the dialog. The job works
 * on copies of the options and the path; the log and the signal are left to the completion
 * function.
 */
#include "diagnostics_controller.h"

#include "diag/bundle.h"
#include "ui/main_window.h"
#include "util/gbk.h"
#include "util/off_thread.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace xy::controllers {

namespace {

struct Outcome {
    bool written = false;
    QString error;
};

} // namespace

DiagnosticsController::DiagnosticsController(QString folder, StatusLog& log, StatusSource status,
                                             PathChooser chooser, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_log(log), m_status(std::move(status)),
      m_chooser(std::move(chooser)) {
    if (!m_chooser)
        m_chooser = [](QWidget* parent, const QString& suggested) {
            return QFileDialog::getSaveFileName(parent, u"导出诊断包"_s, suggested,
                                                u"诊断包 (*.zip)"_s);
        };
}

void DiagnosticsController::AttachMainWindow(ui::MainWindow* main) {
    if (main == nullptr)
        return;
    QAction* action = main->AddToolAction(u"导出诊断包"_s, QKeySequence());
    connect(action, &QAction::triggered, this, [this, main] { AskForPath(main); });
}

void DiagnosticsController::AskForPath(QWidget* parent) {
    const QString suggested =
        QDir(QDir::homePath())
            .filePath(diag::DefaultBundleName(m_folder, QDateTime::currentDateTime()));
    // An empty path means that nothing was chosen: no job starts, nothing is logged and exported
    // is not emitted.
    const QString path = m_chooser(parent, suggested);
    if (!path.isEmpty())
        ExportTo(path);
}

void DiagnosticsController::ExportTo(const QString& path) {
    diag::BundleOptions options;
    options.folder = m_folder;
    // Asked before the job starts, so the status source runs on the caller's thread. Without a
    // source the bundle gets an empty object.
    options.status = m_status ? m_status() : QJsonObject();
    // Reading the logs and packing them may take a moment: not on the window thread.
    const bool started = RunOffThread(
        this,
        [options, path] {
            Outcome outcome;
            outcome.written = diag::WriteBundleZip(diag::MakeBundle(options), path, &outcome.error);
            return outcome;
        },
        [this, path](const Outcome& outcome) {
            const QString shown = QDir::toNativeSeparators(path);
            m_log.AppendLog(GbkFromQString(
                outcome.written ? u"诊断包已导出：%1"_s.arg(shown)
                                : u"诊断包无法导出到 %1：%2"_s.arg(shown, outcome.error)));
            Q_EMIT exported(outcome.written, path);
        });
    // A start that fails is reported here, so whoever waits for exported gets an answer in this
    // case too.
    if (!started) {
        m_log.AppendLog(GbkFromQString(u"诊断包无法导出：没有可用的线程"_s));
        Q_EMIT exported(false, path);
    }
}

} // namespace xy::controllers
