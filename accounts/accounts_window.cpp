/*
 * Builds the accounts window around the controller's model and turns clicks into calls on the
 * controller. Most actions take the selected folder, and their outcome is told in the message
 * line, for requests to a client only once requestFinished arrives. The model's signals keep the
 * buttons, the sums and the plot up to date, and the selection refreshes the buttons too. Closing
 * takes two rounds while clients started here run: closeEvent first has them ended, and allEnded
 * then closes the window again. Between the rounds m_ending keeps the buttons that act on accounts
 * disabled.
 */
#include "accounts_window.h"

#include "accounts/account_list.h"
#include "accounts/account_texts.h"
#include "accounts/accounts_controller.h"
#include "accounts/accounts_model.h"
#include "accounts/chart_panel.h"
#include "accounts/client_launcher.h"
#include "accounts/copy_plan_dialog.h"
#include "ui/message_box.h"

#include <QBrush>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace xy::accounts {

namespace {

// Names the request in the result line. The kinds that share the last caption are listed, with no
// default, so that the compiler can point at a kind added later.
QString RequestCaption(control::RequestKind kind) {
    switch (kind) {
    case control::RequestKind::Start:
        return u"刷野"_s;
    case control::RequestKind::Stop:
        return u"停止"_s;
    case control::RequestKind::Show:
        return u"显示窗口"_s;
    case control::RequestKind::Quit:
        return u"结束"_s;
    case control::RequestKind::PlanStart:
        return u"开始计划"_s;
    case control::RequestKind::PlanStop:
        return u"停止计划"_s;
    case control::RequestKind::SignIn:
        return u"交给登录"_s;
    case control::RequestKind::Status:
    case control::RequestKind::Bag:
    case control::RequestKind::Stats:
    case control::RequestKind::Watch:
        break;
    }
    return u"查询"_s;
}

} // namespace

// The widgets are made first, then laid out, then connected; the three calls near the end bring
// them to the saved settings and the model's present state, so they must follow all of that.
AccountsWindow::AccountsWindow(AccountsController* controller, QWidget* parent)
    : QWidget(parent, Qt::Window), m_controller(controller) {
    setObjectName(u"accountsWindow"_s);
    setWindowTitle(u"账号"_s);
    // Gives an empty string when the user cancels, which AddFolder takes as nothing to do.
    m_chooseFolder = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(parent, u"选择账号的工作文件夹"_s);
    };
    m_chooseParent = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(
            parent, u"选择一个文件夹：它下面的每个文件夹都作为一个账号添加"_s);
    };

    AccountsModel* model = m_controller->Model();
    // The model knows tones only; the colours are chosen here. The function captures nothing, so
    // it does not depend on this window's lifetime.
    model->SetPainter([](AccountsModel::Tone tone) -> QVariant {
        return tone == AccountsModel::Tone::Wrong ? QBrush(QColor(0xb0, 0, 0)) : QBrush(Qt::gray);
    });
    m_table = new QTableView(this);
    m_table->setObjectName(u"accountsTable"_s);
    m_table->setModel(model);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setDefaultSectionSize(20);
    QHeaderView* header = m_table->horizontalHeader();
    // First all columns, then the exception: the other way round, this call would undo the stretch
    // of the last log. The model is set before, since a single column can only be addressed once
    // the header has it.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(AccountsModel::LastLogColumn, QHeaderView::Stretch);

    m_add = AddButton("addFolder", u"添加文件夹"_s);
    m_addUnder = AddButton("addFoldersUnder", u"批量添加"_s);
    m_addUnder->setToolTip(u"选一个文件夹，把它下面的每个文件夹都作为账号添加"_s);
    m_remove = AddButton("removeFolder", u"移除"_s);
    m_launch = AddButton("launchClient", u"启动"_s);
    m_launchAll = AddButton("launchAll", u"启动全部"_s);
    m_startWild = new QCheckBox(u"启动后刷野"_s, this);
    m_startWild->setObjectName(u"startWildOnLaunch"_s);
    // Set before the toggled signal is connected, so that loading the saved choice does not store
    // it again.
    m_startWild->setChecked(m_controller->List()->StartWildOnLaunch());
    m_wild = AddButton("startWild", u"刷野"_s);
    m_stop = AddButton("stopLoop", u"停止"_s);
    m_show = AddButton("showClient", u"显示窗口"_s);
    m_quit = AddButton("quitClient", u"结束"_s);
    m_chartButton = AddButton("chartButton", u"经验图"_s);
    m_copyPlan = AddButton("copyPlan", u"复制计划"_s);
    m_copyPlan->setToolTip(u"把所选账号的计划复制给其他账号"_s);
    // Must come before ShowChart, because a button that is not checkable ignores setChecked.
    m_chartButton->setCheckable(true);

    m_sums = new QLabel(this);
    m_sums->setObjectName(u"sums"_s);
    m_message = new QLabel(this);
    m_message->setObjectName(u"message"_s);
    m_message->setWordWrap(true);
    m_chartPanel = new ChartPanel(this);
    m_chartPanel->hide();

    auto* folders = new QHBoxLayout;
    folders->addWidget(m_add);
    folders->addWidget(m_addUnder);
    folders->addWidget(m_remove);
    folders->addSpacing(16);
    folders->addWidget(m_launch);
    folders->addWidget(m_launchAll);
    folders->addWidget(m_startWild);
    folders->addSpacing(16);
    folders->addWidget(m_wild);
    folders->addWidget(m_stop);
    folders->addWidget(m_show);
    folders->addWidget(m_quit);
    folders->addWidget(m_copyPlan);
    folders->addStretch(1);
    folders->addWidget(m_chartButton);
    auto* layout = new QVBoxLayout(this);
    // Spare height is shared 1 to 2 between the table and the plot; while the plot is hidden, the
    // table gets it all.
    layout->addWidget(m_table, 1);
    layout->addWidget(m_sums);
    layout->addLayout(folders);
    layout->addWidget(m_message);
    layout->addWidget(m_chartPanel, 2);

    connect(m_add, &QPushButton::clicked, this, &AccountsWindow::AddFolder);
    connect(m_addUnder, &QPushButton::clicked, this, &AccountsWindow::AddFoldersUnder);
    connect(m_remove, &QPushButton::clicked, this, &AccountsWindow::RemoveFolder);
    connect(m_launch, &QPushButton::clicked, this, &AccountsWindow::LaunchSelected);
    connect(m_launchAll, &QPushButton::clicked, this, &AccountsWindow::LaunchAll);
    connect(m_startWild, &QCheckBox::toggled, this,
            [this](bool on) { m_controller->List()->SetStartWildOnLaunch(on); });
    connect(m_wild, &QPushButton::clicked, this,
            [this] { SendToSelected(control::RequestKind::Start); });
    connect(m_stop, &QPushButton::clicked, this,
            [this] { SendToSelected(control::RequestKind::Stop); });
    connect(m_show, &QPushButton::clicked, this,
            [this] { SendToSelected(control::RequestKind::Show); });
    connect(m_quit, &QPushButton::clicked, this, &AccountsWindow::QuitSelected);
    connect(m_copyPlan, &QPushButton::clicked, this, &AccountsWindow::OpenCopyPlan);
    // ShowChart sets the button again, but to the state it already has, which sends no signal, so
    // the calls do not go round in a loop.
    connect(m_chartButton, &QPushButton::toggled, this, [this](bool shown) {
        m_controller->List()->SetChartShown(shown);
        ShowChart(shown);
    });
    connect(m_controller, &AccountsController::requestFinished, this,
            &AccountsWindow::OnRequestFinished);
    connect(model, &AccountsModel::rowChanged, this, &AccountsWindow::UpdateButtons);
    // Rows that come or go change whether anything can be launched and whether a plan has
    // somewhere to be copied to.
    connect(model, &QAbstractItemModel::rowsInserted, this, &AccountsWindow::UpdateButtons);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &AccountsWindow::UpdateButtons);
    connect(model, &AccountsModel::sumsChanged, this, &AccountsWindow::UpdateSums);
    connect(model, &AccountsModel::historySampled, this, &AccountsWindow::UpdateChart);
    // Connected after setModel, which gives the table a new selection model; a connection to an
    // earlier one would be lost.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AccountsWindow::UpdateButtons);

    ShowChart(m_controller->List()->ChartShown());
    UpdateButtons();
    UpdateSums();
    // Reads the button after ShowChart has set it, so the first height has room for the plot when
    // the saved setting shows it.
    resize(1100, m_chartButton->isChecked() ? 720 : 420);
}

// Offers each listed folder but the selected one as a target, in the order of the table. The
// dialog reports back through the message line.
void AccountsWindow::OpenCopyPlan() {
    const QString from = SelectedFolder();
    if (from.isEmpty())
        return;
    QStringList others;
    const AccountsModel* model = m_controller->Model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->Row(row).folder != from)
            others.append(model->Row(row).folder);
    }
    OpenCopyPlanDialog(this, from, others,
                       [this](const QString& text, bool problem) { ShowMessage(text, problem); });
}

// The button belongs to the window but is in no layout yet; the constructor places it. The object
// name lets it be found by findChild or a style sheet.
QPushButton* AccountsWindow::AddButton(const char* objectName, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(objectName));
    return button;
}

// Called both at start with the saved setting and on each toggle, so it sets the button as well as
// the panel. The window only grows here: hiding the plot leaves the height as it is.
void AccountsWindow::ShowChart(bool shown) {
    m_chartButton->setChecked(shown);
    // Toggled does not fire when the button already had that state.
    m_chartPanel->setVisible(shown);
    if (shown) {
        // Room for the plot without squeezing the list.
        if (height() < 720)
            resize(width(), 720);
        UpdateChart();
    }
}

// Empty when no row is selected, which callers must check. The table shows the model directly,
// without a sorting proxy, so the view's row number is the model's.
QString AccountsWindow::SelectedFolder() const {
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return {};
    return m_controller->Model()->Row(rows.first().row()).folder;
}

void AccountsWindow::SelectFolder(const QString& folder) {
    // The path may come straight from a folder dialog, while RowOf compares exact text, so it is
    // brought to its normal form first.
    const int row = m_controller->Model()->RowOf(NormalFolder(folder));
    if (row >= 0)
        m_table->selectRow(row);
    else
        m_table->clearSelection();
}

// The function must not be empty: AddFolder calls it without a check, and an empty std::function
// throws.
void AccountsWindow::SetFolderChooser(std::function<QString(QWidget*)> chooser) {
    m_chooseFolder = std::move(chooser);
}

void AccountsWindow::SetParentFolderChooser(std::function<QString(QWidget*)> chooser) {
    m_chooseParent = std::move(chooser);
}

void AccountsWindow::AddFolder() {
    const QString folder = m_chooseFolder(this);
    if (folder.isEmpty())
        return;
    if (!m_controller->AddFolder(folder)) {
        ShowMessage(u"%1 已在列表中。"_s.arg(QDir::toNativeSeparators(folder)), true);
        return;
    }
    // The folder has been added even if the list could not be written, so the warning does not
    // stop it from being selected.
    if (!m_controller->List()->Saved())
        ShowMessage(u"无法写入 %1。"_s.arg(m_controller->List()->File()), true);
    SelectFolder(folder);
}

// Tells the outcome in one message built from parts: how many folders were added, how many were
// listed already if any were, and a second line if the list could not be written.
void AccountsWindow::AddFoldersUnder() {
    const QString parent = m_chooseParent(this);
    if (parent.isEmpty())
        return;
    const AccountsController::Added added = m_controller->AddFoldersUnder(parent);
    const QString shown = QDir::toNativeSeparators(parent);
    // Both counts are needed: with folders that were all listed already, nothing is added, yet the
    // chosen folder is not empty.
    if (added.folders.isEmpty() && added.listedAlready == 0) {
        ShowMessage(u"%1 下面没有文件夹。"_s.arg(shown), true);
        return;
    }
    QString text = u"已从 %1 添加 %2 个文件夹"_s.arg(shown).arg(added.folders.size());
    if (added.listedAlready > 0)
        text += u"，%1 个已在列表中"_s.arg(added.listedAlready);
    text += u"。"_s;
    if (!m_controller->List()->Saved())
        text += u"\n无法写入 %1。"_s.arg(m_controller->List()->File());
    // Shown as a problem when nothing new came in, too: 0 added and 2 listed already is red, 3
    // added and 2 listed already is plain if the list was saved.
    ShowMessage(text, added.folders.isEmpty() || !m_controller->List()->Saved());
    if (!added.folders.isEmpty())
        SelectFolder(added.folders.first());
}

void AccountsWindow::RemoveFolder() {
    const QString folder = SelectedFolder();
    if (!folder.isEmpty())
        m_controller->RemoveFolder(folder);
}

void AccountsWindow::LaunchSelected() {
    const QString folder = SelectedFolder();
    // Launch itself decides whether the client may be started; when it refuses, the message line
    // stays as it was.
    if (folder.isEmpty() || !m_controller->Launch(folder, m_startWild->isChecked()))
        return;
    // The line tells of this click now, not of the request before it.
    const bool queued = m_controller->Launcher()->State(folder).stage == LaunchState::Stage::Queued;
    ShowMessage(u"%1：%2"_s.arg(QFileInfo(folder).fileName(),
                                queued ? u"排队中，前面的账号登录后启动。"_s : u"已启动。"_s),
                false);
}

void AccountsWindow::LaunchAll() {
    const int launched = m_controller->LaunchAll(m_startWild->isChecked());
    // With nothing launched, the earlier message stays.
    if (launched > 0)
        ShowMessage(u"已启动 %1 个客户端（一个登录完再登录下一个）。"_s.arg(launched), false);
}

// Does not go through SendToSelected, because ending a client is confirmed first. The folder is
// taken before the question, so the answer applies to the one named in it.
void AccountsWindow::QuitSelected() {
    const QString folder = SelectedFolder();
    if (folder.isEmpty())
        return;
    // Nobody at the window (the demo's capture run): nothing waits for a click.
    if (!ui::NobodyToClick() &&
        !ui::AskYesNo(u"结束 %1 的客户端吗？\n它会像关闭主窗口时一样保存窗口位置，然后退出。"_s.arg(
                          QFileInfo(folder).fileName()),
                      u"结束"_s, this))
        return;
    m_controller->Send(folder, control::RequestKind::Quit);
}

void AccountsWindow::SendToSelected(control::RequestKind kind) {
    const QString folder = SelectedFolder();
    if (!folder.isEmpty())
        m_controller->Send(folder, kind);
}

// The answer may arrive after another row was selected, so the message names the folder the
// request was sent to.
void AccountsWindow::OnRequestFinished(const QString& folder, control::RequestKind kind, bool ok,
                                       const QString& reason) {
    const QString name = QFileInfo(folder).fileName();
    if (ok)
        ShowMessage(u"%1：%2 已执行。"_s.arg(name, RequestCaption(kind)), false);
    else
        ShowMessage(u"%1：%2 失败：%3"_s.arg(name, RequestCaption(kind), reason), true);
}

// Works out every button anew from the model, the selection and m_ending, so it can be called
// after any change and in any order.
void AccountsWindow::UpdateButtons() {
    m_addUnder->setEnabled(!m_ending);
    // Without a selection these keep their defaults. With one, RowOf finds the row, as the folder
    // was just read from the same model.
    RowActions actions;
    const QString folder = SelectedFolder();
    AccountsModel* model = m_controller->Model();
    if (!folder.isEmpty())
        actions = ActionsFor(model->Row(model->RowOf(folder)));
    bool anyLaunchable = false;
    // Looks at all rows, not just the selected one, so launching all can be possible while
    // launching the selected row is not.
    for (int row = 0; row < model->rowCount(); ++row)
        anyLaunchable = anyLaunchable || ActionsFor(model->Row(row)).launch;

    m_add->setEnabled(!m_ending);
    m_remove->setEnabled(!m_ending && actions.remove && !folder.isEmpty());
    m_launch->setEnabled(!m_ending && actions.launch);
    m_launchAll->setEnabled(!m_ending && anyLaunchable);
    m_wild->setEnabled(!m_ending && actions.startWild);
    m_stop->setEnabled(!m_ending && actions.stopLoop);
    m_show->setEnabled(!m_ending && actions.show);
    m_quit->setEnabled(!m_ending && actions.quit);
    // Copying needs a source and at least one other account: with a single row it stays disabled.
    m_copyPlan->setEnabled(!m_ending && !folder.isEmpty() && m_controller->Model()->rowCount() > 1);
}

void AccountsWindow::UpdateSums() {
    const AccountsModel* model = m_controller->Model();
    m_sums->setText(u"合计：每小时战斗 %1　每小时经验 %2"_s.arg(
        RateText(model->BattlesPerHourSum()), RateText(model->ExpPerHourSum())));
}

void AccountsWindow::UpdateChart() {
    // Also false while the window itself is not shown, so the histories are not copied for a plot
    // that is not on screen.
    if (m_chartPanel->isVisible())
        m_chartPanel->SetSeries(m_controller->Model()->ExpHistory(),
                                QDateTime::currentMSecsSinceEpoch());
}

void AccountsWindow::ShowMessage(const QString& text, bool problem) {
    m_message->setText(text);
    // An empty style sheet takes away the red of an earlier problem, which would otherwise stay on
    // the next plain message.
    m_message->setStyleSheet(problem ? u"color: #b00000;"_s : QString());
}

// With 3 clients running, the first close is refused and the user is asked; on yes they are told
// to end, and the last one's end calls close again, which then goes through. On no, nothing has
// changed and the next close asks again.
void AccountsWindow::closeEvent(QCloseEvent* event) {
    ClientLauncher* launcher = m_controller->Launcher();
    if (m_mayClose || !launcher->HasRunning()) {
        QWidget::closeEvent(event);
        // Told only when the close really went ahead, not when it was refused.
        if (event->isAccepted())
            Q_EMIT closed();
        return;
    }
    // Refused whatever the answer will be: even after a yes the window has to stay until the
    // clients have ended.
    event->ignore();
    // A further close while the clients are ending neither asks a second time nor calls EndAll
    // again.
    if (m_ending)
        return;
    const int running = static_cast<int>(launcher->RunningFolders().size());
    // Children of this window cannot outlive it: ending them is the only way to close.
    if (!ui::AskYesNo(
            u"本窗口启动的 %1 个客户端仍在运行。\n结束它们并关闭账号窗口吗？"_s.arg(running),
            u"账号"_s, this))
        return;
    // Set before UpdateButtons, which reads it, and before EndAll, so that nothing new is started
    // from here while the clients end.
    m_ending = true;
    UpdateButtons();
    ShowMessage(u"正在结束 %1 个客户端……"_s.arg(running), false);
    // Connected before EndAll, so the signal is not missed even if it comes during that call.
    // Single shot, because it is needed for this one ending only.
    connect(
        launcher, &ClientLauncher::allEnded, this,
        [this] {
            // Must be set before close, which enters closeEvent again; without it, a launcher
            // still reporting a client would lead to the m_ending return and the window would stay
            // open.
            m_mayClose = true;
            close();
        },
        Qt::SingleShotConnection);
    launcher->EndAll();
}

} // namespace xy::accounts
