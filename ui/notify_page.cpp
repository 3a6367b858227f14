/*
 * Edits a working copy of the push settings, m_settings, one channel at a time. SetSettings fills
 * the copy and the boxes. Choosing a row runs ShowChannel, which notes the channel's id in
 * m_currentId and fills the fields; an edit in a field runs TakeFields, which writes them back to
 * that channel. The boxes shared by all channels are not copied back on edit: Settings reads them
 * when it is called. List rows and m_settings.channels must match index for index, so RefreshList
 * follows an add or a removal.
 */
#include "notify_page.h"

#include "util/time_of_day.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace xy::ui {

namespace {

// The placeholder of a secret box whose channel already holds a secret; it tells the player that
// leaving the box empty changes nothing.
const QString kKept = QStringLiteral("已保存（不显示），留空则不变");

QString ServiceLabel(notify::ServiceKind kind) {
    return QString::fromUtf8(notify::PresetOf(kind).label);
}

// The id is added when it differs from the preset's own, so that two channels of one service can
// be told apart. With a preset id of "mail", the channel "mail" shows the label alone and a
// channel "mail-2" shows the label followed by （mail-2）.
QString ChannelText(const notify::PushChannel& channel) {
    const QString label = ServiceLabel(channel.kind);
    return channel.id == QLatin1StringView(notify::PresetOf(channel.kind).id)
               ? label
               : QStringLiteral("%1（%2）").arg(label, channel.id);
}

QLineEdit* SecretBox() {
    auto* box = new QLineEdit;
    box->setEchoMode(QLineEdit::Password);
    return box;
}

} // namespace

NotifyPage::NotifyPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("通知"));
    // Wide enough for an address and the note of a kept secret.
    setMinimumWidth(420);
    m_list = new QListWidget;
    m_service = new QComboBox;
    // The kind travels as item data, and AddChannel reads it from there, so the order of the
    // presets does not matter.
    for (const notify::ServicePreset& preset : notify::ServicePresets())
        m_service->addItem(QString::fromUtf8(preset.label), static_cast<int>(preset.kind));
    m_add = new QPushButton(QStringLiteral("添加"));
    m_remove = new QPushButton(QStringLiteral("删除"));
    auto* adding = new QHBoxLayout;
    adding->addWidget(m_service, 1);
    adding->addWidget(m_add);
    adding->addWidget(m_remove);

    m_address = new QLineEdit;
    m_key = SecretBox();
    m_sign = SecretBox();
    m_to = new QLineEdit;
    m_user = new QLineEdit;
    m_events = new QComboBox;
    m_events->addItem(QStringLiteral("全部"), static_cast<int>(notify::EventChoice::All));
    m_events->addItem(QStringLiteral("只报问题"), static_cast<int>(notify::EventChoice::Trouble));
    m_events->addItem(QStringLiteral("只要日报"),
                      static_cast<int>(notify::EventChoice::DigestOnly));
    m_test = new QPushButton(QStringLiteral("测试"));
    m_answer = new QLabel;
    m_answer->setWordWrap(true);
    m_answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details = new QGroupBox(QStringLiteral("渠道设置"));
    m_form = new QFormLayout(m_details);
    m_form->addRow(QStringLiteral("地址"), m_address);
    m_form->addRow(QStringLiteral("密钥"), m_key);
    m_form->addRow(QStringLiteral("签名密钥"), m_sign);
    m_form->addRow(QStringLiteral("接收者"), m_to);
    m_form->addRow(QStringLiteral("用户名"), m_user);
    m_form->addRow(QStringLiteral("通知内容"), m_events);
    auto* testing = new QHBoxLayout;
    testing->addWidget(m_test);
    testing->addWidget(m_answer, 1);
    m_form->addRow(testing);

    m_quiet = new QLineEdit;
    m_quiet->setPlaceholderText(QStringLiteral("如 00:00-07:00，空为不设"));
    m_digest = new QLineEdit;
    m_digest->setPlaceholderText(QStringLiteral("HH:MM，空为不发日报"));
    m_levelUp = new QCheckBox(QStringLiteral("第一只宠物升级时也通知"));
    m_proxy = new QLineEdit;
    m_proxy->setPlaceholderText(QStringLiteral("如 http://127.0.0.1:7890，空为直连"));
    auto* common = new QGroupBox(QStringLiteral("所有渠道"));
    auto* commonForm = new QFormLayout(common);
    commonForm->addRow(QStringLiteral("免打扰时段"), m_quiet);
    commonForm->addRow(QStringLiteral("日报时间"), m_digest);
    commonForm->addRow(m_levelUp);
    commonForm->addRow(QStringLiteral("代理"), m_proxy);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(adding);
    layout->addWidget(m_details);
    layout->addWidget(common);

    connect(m_add, &QPushButton::clicked, this, &NotifyPage::AddChannel);
    connect(m_remove, &QPushButton::clicked, this, &NotifyPage::RemoveChannel);
    connect(m_list, &QListWidget::currentRowChanged, this, &NotifyPage::ShowChannel);
    // textEdited comes from the player's typing and not from setText, so filling the boxes in
    // ShowChannel does not come back as an edit.
    for (QLineEdit* box : {m_address, m_key, m_sign, m_to, m_user})
        connect(box, &QLineEdit::textEdited, this, &NotifyPage::TakeFields);
    // Unlike textEdited, this signal also comes when code changes the index; m_showing makes
    // TakeFields ignore it then.
    connect(m_events, &QComboBox::currentIndexChanged, this, &NotifyPage::TakeFields);
    connect(m_test, &QPushButton::clicked, this, [this] {
        // Takes the boxes once more, since text set by code raises no textEdited. The signal then
        // carries a reference into m_settings.channels, so a directly connected slot must not add
        // or remove channels while it uses it.
        TakeFields();
        if (const notify::PushChannel* channel = Current()) {
            m_answer->setText(QStringLiteral("正在发送……"));
            Q_EMIT testRequested(*channel);
        }
    });
    // No row signal has come yet; this puts the page in its empty state, with the fields and the
    // remove button disabled.
    ShowChannel(-1);
}

void NotifyPage::SetSettings(const notify::PushSettings& settings) {
    m_settings = settings;
    m_quiet->setText(notify::QuietHoursText(settings.quiet));
    m_digest->setText(TimeOfDayText(settings.digestAt));
    m_levelUp->setChecked(settings.levelUp);
    m_proxy->setText(settings.proxy);
    m_currentId.clear();
    RefreshList();
    m_list->setCurrentRow(m_settings.channels.empty() ? -1 : 0);
    // Without channels the row is already -1 after the refresh, so setCurrentRow raises no signal
    // and this call empties the fields. With channels it repeats what the signal did.
    ShowChannel(m_list->currentRow());
}

notify::PushSettings NotifyPage::Settings() const {
    // Starting from the copy brings the channels along and leaves the earlier quiet hours or
    // digest time in place when the text cannot be parsed. An empty digest box is different: it
    // clears the time.
    notify::PushSettings settings = m_settings;
    if (const auto quiet = notify::ParseQuietHours(m_quiet->text()))
        settings.quiet = *quiet;
    const QString digest = m_digest->text().trimmed();
    if (digest.isEmpty())
        settings.digestAt.reset();
    else if (const std::optional<QTime> at = ParseTimeOfDay(digest))
        settings.digestAt = at;
    settings.levelUp = m_levelUp->isChecked();
    settings.proxy = m_proxy->text().trimmed();
    return settings;
}

void NotifyPage::ShowTestAnswer(const QString& channelId, const QString& answer) {
    // An answer may arrive after the player has moved to another channel; it is dropped then, so
    // it is not read as that channel's result.
    if (channelId == m_currentId)
        m_answer->setText(answer);
}

// Looks the channel up by id each time instead of keeping a pointer, because adding or removing
// can move the entries. The result holds until the channels next change; it is null when no
// channel is shown.
notify::PushChannel* NotifyPage::Current() {
    for (notify::PushChannel& channel : m_settings.channels)
        if (channel.id == m_currentId)
            return &channel;
    return nullptr;
}

void NotifyPage::AddChannel() {
    const auto kind = static_cast<notify::ServiceKind>(m_service->currentData().toInt());
    notify::PushChannel channel;
    channel.kind = kind;
    channel.id = m_settings.NewChannelId(kind);
    m_settings.channels.push_back(channel);
    RefreshList();
    // The refresh left no current row, so this is a real change and its signal runs ShowChannel
    // for the new channel, which is the last one.
    m_list->setCurrentRow(static_cast<int>(m_settings.channels.size()) - 1);
}

void NotifyPage::RemoveChannel() {
    const int row = m_list->currentRow();
    if (row < 0 || row >= static_cast<int>(m_settings.channels.size()))
        return;
    m_settings.channels.erase(m_settings.channels.begin() + row);
    m_currentId.clear();
    RefreshList();
    // The row that moved up takes the selection, or the new last one. Removing row 2 of three
    // gives min(2, 1) = 1; removing the sole channel gives min(0, -1) = -1, which shows nothing.
    m_list->setCurrentRow(std::min(row, static_cast<int>(m_settings.channels.size()) - 1));
    ShowChannel(m_list->currentRow());
}

void NotifyPage::RefreshList() {
    // Clearing the list drops the current row, and that signal would make ShowChannel empty the
    // fields. With it blocked, the callers choose the row themselves afterwards.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    for (const notify::PushChannel& channel : m_settings.channels)
        m_list->addItem(ChannelText(channel));
}

void NotifyPage::ShowChannel(int row) {
    const bool valid = row >= 0 && row < static_cast<int>(m_settings.channels.size());
    m_details->setEnabled(valid);
    m_remove->setEnabled(valid);
    m_answer->clear();
    // Set while the fields are filled, and reset on both ways out: left on, it would make
    // TakeFields ignore the player's edits.
    m_showing = true;
    if (!valid) {
        m_currentId.clear();
        for (QLineEdit* box : {m_address, m_key, m_sign, m_to, m_user})
            box->clear();
        m_showing = false;
        return;
    }
    const notify::PushChannel& channel = m_settings.channels[static_cast<std::size_t>(row)];
    m_currentId = channel.id;
    const notify::ServicePreset& preset = notify::PresetOf(channel.kind);
    const bool webhook = channel.kind == notify::ServiceKind::Webhook;
    const bool email = channel.kind == notify::ServiceKind::Email;
    m_details->setTitle(ChannelText(channel));
    m_address->setText(channel.address);
    m_address->setPlaceholderText(
        webhook ? QStringLiteral("https://…（必填）")
        : email ? QStringLiteral("smtps://smtp.example.com:465 或 smtp://…:587")
                : QString::fromUtf8(preset.defaultAddress));
    // An empty label in the preset means that the service has no such field, so the whole row is
    // hidden. The receiver row below follows the same rule.
    m_form->setRowVisible(m_key, *preset.keyLabel != '\0');
    // labelForField returns a plain QWidget, so the text is set as a property, without a cast to
    // QLabel.
    m_form->labelForField(m_key)->setProperty("text", QString::fromUtf8(preset.keyLabel));
    // The box is cleared for every channel, so a secret typed for one does not stay in view for
    // the next; the placeholder alone tells whether one is kept.
    m_key->clear();
    m_key->setPlaceholderText(channel.key.isEmpty() ? QString() : kKept);
    m_form->setRowVisible(m_sign, preset.hasSign);
    m_sign->clear();
    m_sign->setPlaceholderText(channel.sign.isEmpty() ? QStringLiteral("可不填") : kKept);
    m_form->setRowVisible(m_to, *preset.toLabel != '\0');
    m_form->labelForField(m_to)->setProperty("text", QString::fromUtf8(preset.toLabel));
    m_to->setText(channel.to);
    m_form->setRowVisible(m_user, preset.hasUser);
    m_user->setText(channel.user);
    // A changed index raises currentIndexChanged at once, so this must stay ahead of resetting
    // m_showing.
    m_events->setCurrentIndex(m_events->findData(static_cast<int>(channel.events)));
    m_showing = false;
}

void NotifyPage::TakeFields() {
    notify::PushChannel* channel = Current();
    if (m_showing || channel == nullptr)
        return;
    // Address, receiver and user name lose their outer spaces; the two secrets are taken exactly
    // as typed.
    channel->address = m_address->text().trimmed();
    // An empty secret box keeps the secret: what the box never showed is not lost.
    if (!m_key->text().isEmpty())
        channel->key = m_key->text();
    if (!m_sign->text().isEmpty())
        channel->sign = m_sign->text();
    channel->to = m_to->text().trimmed();
    channel->user = m_user->text().trimmed();
    channel->events = static_cast<notify::EventChoice>(m_events->currentData().toInt());
}

} // namespace xy::ui
