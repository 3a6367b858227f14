#include "fast_levelling_controller.h"

#include "auto/fast_levelling.h"
#include "ui/captions.h"
#include "ui/controls/item_list.h"
#include "ui/fast_levelling_window.h"
#include "ui/message_box.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

#include <QLabel>
#include <QPushButton>

namespace xy::app {

FastLevellingController::FastLevellingController(RunContext& ctx, ui::WindowRegistry& windows,
                                                 StatusLog& log, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_windows(windows), m_log(log), m_runner(ctx) {
    connect(&m_windows, &ui::WindowRegistry::windowCreated, this,
            &FastLevellingController::OnWindowCreated);
    if (ui::FastLevellingWindow* window = m_windows.FastLevelling())
        OnWindowCreated(ui::WindowKind::FastLevelling, window);
}

FastLevellingController::~FastLevellingController() = default;

void FastLevellingController::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind != ui::WindowKind::FastLevelling)
        return;
    auto* fast = static_cast<ui::FastLevellingWindow*>(window);
    connect(fast->StartButton(), &QPushButton::clicked, this,
            &FastLevellingController::OnFastStartClicked);
    connect(fast->HelpButton(), &QPushButton::clicked, this,
            &FastLevellingController::OnFastHelpClicked);
}

void FastLevellingController::OnFastStartClicked() {
    ui::FastLevellingWindow* window = m_windows.FastLevelling();
    if (window == nullptr)
        return;
    // Checked first: it also answers a stop click, and a running method goes on.
    const int method = window->MethodList()->CurrentSlot();
    if (FastMethodAt(method) == nullptr) {
        ui::ShowMessage(QStringLiteral("请选择代刷对象哟"), {}, window);
        return;
    }
    QPushButton* button = window->StartButton();
    if (button->text() == ui::captions::Stop3()) {
        button->setText(ui::captions::Start3());
        m_runner.RequestStop();
        return;
    }
    button->setText(ui::captions::Stop3());
    SetActivity(QStringLiteral("急速刷级中.."));
    // The method is taken now: choosing another item during a run changes nothing.
    m_runner.Start(
        {.run = [this, method](RunControl& run) { return RunFastMethod(run, m_log, method); },
         .betweenRuns = BetweenFastRuns,
         .stopped = [this] { OnStopped(); }});
}

void FastLevellingController::OnFastHelpClicked() {
    ui::FastLevellingWindow* window = m_windows.FastLevelling();
    if (window == nullptr)
        return;
    if (const FastMethod* method = FastMethodAt(window->MethodList()->CurrentSlot()))
        ui::ShowMessage(QString::fromUtf8(method->description), {}, window);
}

void FastLevellingController::OnStopped() {
    // A stop condition or a lost connection stops the loop as the stop click does.
    const LoopStopCause cause = m_runner.LastStopCause();
    if (cause == LoopStopCause::Condition || cause == LoopStopCause::Connection)
        if (ui::FastLevellingWindow* window = m_windows.FastLevelling())
            window->StartButton()->setText(ui::captions::Start3());
    m_log.AppendLog(GBK("已经停止"));
    SetActivity(QStringLiteral("等待用户操作...."));
    Q_EMIT loopStopped();
}

void FastLevellingController::SetActivity(const QString& text) {
    if (ui::MainWindow* main = m_windows.Main())
        main->ActivityLabel()->setText(text);
}

} // namespace xy::app
