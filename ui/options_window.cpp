/*
 * Shows the play options in a dialog with two tabs and reads them back. SetOptions keeps the whole
 * value in m_shown and sets the controls of the first tab; Options starts from m_shown and
 * overwrites the members that have a control there, so the others pass through unchanged. Saving
 * emits that value and then closes the dialog. The notification page is created here, but its
 * settings go in and out through its own methods, reached by Notify().
 */
#include "options_window.h"

#include "ui/notify_page.h"
#include "util/time_of_day.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace xy::ui {

namespace {

// A spin box shows its special text in place of its minimum, so zeroText fits a minimum of 0. With
// the range 0 to 200 and 不限, the value 0 reads 不限 while value() still returns 0.
QSpinBox* CountBox(int minimum, int maximum, const QString& zeroText) {
    auto* box = new QSpinBox;
    box->setRange(minimum, maximum);
    if (!zeroText.isEmpty())
        box->setSpecialValueText(zeroText);
    return box;
}

} // namespace

OptionsWindow::OptionsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("选项"));
    setWindowTitle(QStringLiteral("选项"));

    m_reconnect = new QCheckBox(QStringLiteral("断线后自动重新连接"));
    m_maxAttempts = CountBox(1, 1000, {});
    auto* reconnect = new QGroupBox(QStringLiteral("重新连接"));
    auto* reconnectForm = new QFormLayout(reconnect);
    reconnectForm->addRow(m_reconnect);
    reconnectForm->addRow(QStringLiteral("最多尝试次数"), m_maxAttempts);
    m_maxWait = CountBox(1, ReconnectOptions::kMaxWaitMinutesLimit, {});
    m_maxWait->setSuffix(QStringLiteral(" 分钟"));
    reconnectForm->addRow(QStringLiteral("等待游戏开放最长"), m_maxWait);

    const QString never = QStringLiteral("不限");
    m_level = CountBox(0, 200, never);
    m_runs = CountBox(0, 1000000, never);
    m_hours = new QDoubleSpinBox;
    m_hours->setRange(0, StopConditions::kHoursLimit);
    // Hours are rounded to a tenth: 2.26 is shown and returned as 2.3.
    m_hours->setDecimals(1);
    m_hours->setSpecialValueText(never);
    m_at = new QLineEdit;
    m_at->setPlaceholderText(QStringLiteral("HH:MM，空为不限"));
    // The hint is read whole, whatever the font.
    m_at->setMinimumWidth(m_at->fontMetrics().horizontalAdvance(m_at->placeholderText()) +
                          m_at->fontMetrics().averageCharWidth() * 3);
    // Restricts typing: 7:05 and 23:59 are accepted, and in 24:00 the 4 is already refused. A
    // half-typed 12: may stand in the box, so Options still has to parse the text. The box owns
    // the validator.
    m_at->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^$|^([01]?\\d|2[0-3]):[0-5]\\d$")), m_at));
    auto* stop = new QGroupBox(QStringLiteral("停止条件"));
    auto* stopForm = new QFormLayout(stop);
    stopForm->addRow(QStringLiteral("第一只宠物达到等级"), m_level);
    stopForm->addRow(QStringLiteral("战斗或循环次数"), m_runs);
    stopForm->addRow(QStringLiteral("运行小时数"), m_hours);
    stopForm->addRow(QStringLiteral("停止时间"), m_at);

    m_notify = new QCheckBox(QStringLiteral("挂机自行停止时在通知区域提示"));
    m_rememberSignIn = new QCheckBox(QStringLiteral("记住登录"));
    m_rememberSignIn->setToolTip(
        QStringLiteral("在工作文件夹中保存登录，下次启动时不必再输入密码"));

    auto* buttons = new QDialogButtonBox;
    m_save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Emitted before accept, so directly connected slots run while the dialog is still open.
        Q_EMIT saved(Options());
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* play = new QWidget;
    auto* playLayout = new QVBoxLayout(play);
    playLayout->addWidget(reconnect);
    playLayout->addWidget(stop);
    playLayout->addWidget(m_notify);
    playLayout->addWidget(m_rememberSignIn);
    playLayout->addStretch();
    m_notifyPage = new NotifyPage;
    m_pages = new QTabWidget;
    m_pages->addTab(play, QStringLiteral("挂机"));
    m_pages->addTab(m_notifyPage, QStringLiteral("通知"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
}

void OptionsWindow::SetOptions(const PlayOptions& options) {
    m_shown = options;
    m_reconnect->setChecked(options.reconnect.enabled);
    // A spin box clamps what it is given: a level of 250 shows as 200, and Options then returns
    // 200 even if the player touched nothing.
    m_maxAttempts->setValue(options.reconnect.maxAttempts);
    m_maxWait->setValue(options.reconnect.maxWaitMinutes);
    m_rememberSignIn->setChecked(options.rememberSignIn);
    m_level->setValue(options.stop.level);
    m_runs->setValue(options.stop.runs);
    m_hours->setValue(options.stop.hours);
    m_at->setText(TimeOfDayText(options.stop.at));
    m_notify->setChecked(options.notify);
}

PlayOptions OptionsWindow::Options() const {
    PlayOptions options = m_shown;
    options.reconnect.enabled = m_reconnect->isChecked();
    options.reconnect.maxAttempts = m_maxAttempts->value();
    options.reconnect.maxWaitMinutes = m_maxWait->value();
    options.rememberSignIn = m_rememberSignIn->isChecked();
    options.stop.level = m_level->value();
    options.stop.runs = m_runs->value();
    options.stop.hours = m_hours->value();
    // Overwrites the time even when the text does not parse, so the earlier stop time is not kept
    // in that case.
    options.stop.at = ParseTimeOfDay(m_at->text());
    options.notify = m_notify->isChecked();
    return options;
}

} // namespace xy::ui
