/*
 * Keeps one entry per listed folder and turns what the folder's client tells into table cells,
 * sums and plot series. The poll timer drives PollNow, which hands the entries to Ask; the watcher
 * or the asker answers through OnReply, which rewrites the row and announces it through
 * RowUpdated. News of clients started here comes in through OnLaunchChanged and writes the same
 * row. The sample timer adds the answering rows' experience rates to their histories. SetFolders
 * and Start may come in either order: Start asks the rows already there, SetFolders asks a new row
 * once polling runs.
 */
#include "accounts_model.h"

#include "accounts/account_texts.h"
#include "accounts/client_launcher.h"
#include "accounts/request_of.h"
#include "control/control_client.h"
#include "control/status_watcher.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace xy::accounts {

// Held by unique_ptr, so its address stays the same when rows before it come or go; the reply
// handlers connected in SetFolders rely on that.
struct AccountsModel::Entry {
    AccountRow row;
    std::unique_ptr<control::StatusWatcher> watcher;
    std::unique_ptr<control::ControlAsker> asker; // for a client that cannot be watched
    bool asks = false;                            // its client does not know "watch"
    // Fed with the battle count of each good answer and cleared when the client is gone, so that
    // two clients' counts are not mixed.
    BattleRate rate;
    // Kept when the client ends, so the plot still shows the account; while it is empty, OnReply
    // treats the next good answer as the first.
    accounts::ExpHistory history;
    QString name; // the account once told, for the plot's legend
    QString why;  // why the last ask was not answered
};

namespace {

const QString kNone = u"—"_s;

// The row's reach when nobody could be asked in the folder; nothing when a client was asked.
std::optional<AccountRow::Reach> UnaskedReach(control::Reply::Outcome outcome) {
    // Without a default the compiler can point at an outcome added later. Answered and Failed give
    // nothing, which leads OnReply to its last branch.
    switch (outcome) {
    case control::Reply::Outcome::NoClient:
        return AccountRow::Reach::NoClient;
    case control::Reply::Outcome::NotAFolder:
        return AccountRow::Reach::NotAFolder;
    case control::Reply::Outcome::Forbidden:
        return AccountRow::Reach::Forbidden;
    case control::Reply::Outcome::Answered:
    case control::Reply::Outcome::Failed:
        break;
    }
    return std::nullopt;
}

// The figures of an answer, the last one kept while the client does not answer.
bool HasStatus(const AccountRow& row) {
    // A silent client still has its last figures, but only if it answered before; otherwise the
    // cells show the dash instead of zeros.
    return row.statusKnown && (row.reach == AccountRow::Reach::Answered ||
                               row.reach == AccountRow::Reach::NotAnswering);
}

// The reach decides before the launch record does: a client that answers is fine even if the one
// started here earlier had crashed. Without an answering or silent client, a normal exit with code
// 0 is fine, while code 1, a crash or a failed start is wrong.
bool LooksWrong(const AccountRow& row) {
    if (row.reach == AccountRow::Reach::NotAnswering)
        return true;
    if (row.reach == AccountRow::Reach::Answered)
        return false;
    return row.launch.stage == LaunchState::Stage::FailedToStart ||
           (row.launch.stage == LaunchState::Stage::Ended &&
            (row.launch.exitStatus == QProcess::CrashExit || row.launch.exitCode != 0));
}

// A path that ends in a slash has no last part: "D:/a/one" gives "one", but "D:/" gives an empty
// name and is shown whole.
QString FolderName(const QString& folder) {
    const QString name = QFileInfo(folder).fileName();
    return name.isEmpty() ? folder : name;
}

} // namespace

// Both timers stay stopped until Start, so a new model asks nobody by itself.
AccountsModel::AccountsModel(const ClientLauncher* launcher, QObject* parent)
    : QAbstractTableModel(parent), m_launcher(launcher), m_pollTimer(new QTimer(this)),
      m_sampleTimer(new QTimer(this)), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    connect(m_pollTimer, &QTimer::timeout, this, &AccountsModel::PollNow);
    connect(m_sampleTimer, &QTimer::timeout, this, &AccountsModel::SampleNow);
    connect(m_launcher, &ClientLauncher::changed, this, &AccountsModel::OnLaunchChanged);
}

// Defined here because destroying the entries needs the complete Entry, and the header only
// declares it.
AccountsModel::~AccountsModel() = default;

int AccountsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int AccountsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AccountsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry& entry = *m_entries[static_cast<std::size_t>(index.row())];
    const AccountRow& row = entry.row;
    const control::Status& status = row.status;
    // Guards the cells whose default value, such as 0 battles, would look like a real figure.
    const bool known = HasStatus(row);

    if (role == Qt::ToolTipRole) {
        switch (index.column()) {
        case FolderColumn:
            return row.folder;
        case StateColumn:
            return row.reach == AccountRow::Reach::Answered ? QString() : entry.why;
        case LastLogColumn:
            return status.lastLog;
        default:
            return {};
        }
    }
    if (role == Qt::ForegroundRole) {
        if (!m_paint)
            return {};
        // The wrong tone is tried before the stale one. A client that stops answering thus gets
        // its state cell in the wrong tone and its other cells in the stale one.
        if (index.column() == StateColumn && LooksWrong(row))
            return m_paint(Tone::Wrong);
        if (row.reach == AccountRow::Reach::NotAnswering)
            return m_paint(Tone::Stale); // the figures are the last ones told
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case LevelColumn:
        case BattlesColumn:
        case BattlesPerHourColumn:
        case ExpPerHourColumn:
        case NextLevelColumn:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    if (role != Qt::DisplayRole)
        return {};

    switch (index.column()) {
    case FolderColumn:
        return FolderName(row.folder);
    case AccountColumn:
        // Needs no check of known: the status is emptied whenever the client is found to be gone,
        // which leaves the account and the last log empty too.
        return status.account.isEmpty() ? kNone : status.account;
    case StateColumn:
        return StateText(row);
    case LoopColumn:
        return known ? LoopText(status.loop) : kNone;
    case PlanColumn:
        return known ? PlanText(status.plan) : kNone;
    case LevelColumn:
        // A known status may still come without a level.
        return known && status.level ? QString::number(*status.level) : kNone;
    case BattlesColumn:
        return known ? QString::number(status.battles) : kNone;
    case BattlesPerHourColumn:
        return known ? RateText(row.battlesPerHour) : kNone;
    case ExpPerHourColumn:
        return known ? RateText(status.expPerHour) : kNone;
    case NextLevelColumn:
        return known ? DurationText(status.nextLevelSec) : kNone;
    case LastLogColumn:
        return status.lastLog;
    default:
        return {};
    }
}

QVariant AccountsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // In the order of the Column enum. A title too many does not compile, but one too few leaves
    // the last heading empty.
    static const QString kTitles[ColumnCount] = {
        u"文件夹"_s, u"账号"_s,       u"状态"_s,       u"循环"_s,     u"计划"_s,    u"等级"_s,
        u"战斗"_s,   u"每小时战斗"_s, u"每小时经验"_s, u"升级还需"_s, u"最后日志"_s};
    return section >= 0 && section < ColumnCount ? kTitles[section] : QVariant();
}

// Works in two passes: rows no longer listed leave, then missing ones are put in at their place.
// With rows A, B, C and folders A, C, D, row B leaves, A and C match, and D is inserted at 2. The
// second pass compares folder i with row i only, so folders that stay must keep their relative
// order.
void AccountsModel::SetFolders(const QStringList& folders) {
    // From the end, so that a removal does not shift the rows still to be checked.
    for (int i = rowCount() - 1; i >= 0; --i) {
        if (!folders.contains(m_entries[static_cast<std::size_t>(i)]->row.folder)) {
            beginRemoveRows({}, i, i);
            m_entries.erase(m_entries.begin() + i);
            endRemoveRows();
        }
    }
    for (int i = 0; i < folders.size(); ++i) {
        if (i < rowCount() && m_entries[static_cast<std::size_t>(i)]->row.folder == folders[i])
            continue;
        auto entry = std::make_unique<Entry>();
        const QString folder = folders[i];
        entry->row.folder = folder;
        // The launcher's signal tells later changes only, so the present state is fetched here.
        entry->row.launch = m_launcher->State(folder);
        entry->watcher = std::make_unique<control::StatusWatcher>(folder);
        entry->asker = std::make_unique<control::ControlAsker>(folder);
        // The entry owns both: their replies never outlive it. Found by its address, not by
        // comparing every folder's name at each of a thousand clients' lines.
        Entry* added = entry.get();
        connect(added->watcher.get(), &control::StatusWatcher::replied, this,
                [this, added](const control::Reply& reply) { OnReply(*added, reply); });
        connect(added->asker.get(), &control::ControlAsker::replied, this,
                [this, added](const control::Reply& reply) { OnReply(*added, reply); });
        // Asks at once instead of at the next poll. The entry keeps asking until a reply shows
        // that nobody could be asked in the folder.
        connect(added->watcher.get(), &control::StatusWatcher::refused, this, [this, added] {
            added->asks = true;
            Ask(*added);
        });
        beginInsertRows({}, i, i);
        m_entries.insert(m_entries.begin() + i, std::move(entry));
        endInsertRows();
        // Before Start the timer is idle and the row waits for Start's own PollNow. The entry was
        // moved into the vector, hence the lookup.
        if (m_pollTimer->isActive())
            Ask(*m_entries[static_cast<std::size_t>(i)]);
    }
    // Removed rows take their figures out of the sums.
    Q_EMIT sumsChanged();
}

// Throws std::out_of_range for a row that does not exist, including the -1 of RowOf, which becomes
// a huge index.
const AccountRow& AccountsModel::Row(int row) const {
    return m_entries.at(static_cast<std::size_t>(row))->row;
}

// Compares the text exactly, so the path must be spelled as it is in the list; gives -1 when it is
// not there.
int AccountsModel::RowOf(const QString& folder) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i]->row.folder == folder)
            return static_cast<int>(i);
    }
    return -1;
}

void AccountsModel::Start(int pollMs, int answerTimeoutMs, int sampleMs) {
    // Stored before PollNow, whose Ask calls read it.
    m_answerTimeoutMs = answerTimeoutMs;
    m_pollTimer->start(pollMs);
    m_sampleTimer->start(sampleMs);
    PollNow();
}

void AccountsModel::PollNow() {
    for (const auto& entry : m_entries)
        Ask(*entry);
}

void AccountsModel::Ask(Entry& entry) {
    // A watched client tells its changes itself: only a folder whose watch has ended (no client
    // yet, one that ended) is tried again. A client that does not know "watch" is asked, but not
    // while it still thinks about the last question: the row shows it as not answering once that
    // question times out.
    if (!entry.asks)
        entry.watcher->Start(m_answerTimeoutMs);
    else if (!entry.asker->Waiting())
        entry.asker->Ask(RequestOf(control::RequestKind::Status), m_answerTimeoutMs);
}

void AccountsModel::SampleNow() {
    // One time for all rows, so that their samples line up in the plot.
    const qint64 now = m_clock();
    for (const auto& entry : m_entries) {
        if (entry->row.reach == AccountRow::Reach::Answered)
            Sample(*entry, now);
    }
    // Sent even if no row was sampled, so a plot can still move on with the time.
    Q_EMIT historySampled();
}

void AccountsModel::Sample(Entry& entry, qint64 now) {
    entry.history.Add(now, entry.row.status.expPerHour);
}

// Rows without a rate are skipped, not counted as 0: rates of 30, none and 45 give 75, while no
// rate at all gives no sum.
std::optional<double> AccountsModel::BattlesPerHourSum() const {
    std::optional<double> sum;
    for (const auto& entry : m_entries) {
        if (entry->row.reach == AccountRow::Reach::Answered && entry->row.battlesPerHour)
            sum = sum.value_or(0) + *entry->row.battlesPerHour;
    }
    return sum;
}

double AccountsModel::ExpPerHourSum() const {
    double sum = 0;
    for (const auto& entry : m_entries) {
        if (entry->row.reach == AccountRow::Reach::Answered)
            sum += entry->row.status.expPerHour;
    }
    return sum;
}

// Includes accounts that do not answer now, as long as they have samples. The points are copied,
// so the result does not depend on later changes.
std::vector<ExpSeries> AccountsModel::ExpHistory() const {
    std::vector<ExpSeries> series;
    for (const auto& entry : m_entries) {
        if (entry->history.Points().empty())
            continue;
        series.push_back({entry->name.isEmpty() ? FolderName(entry->row.folder) : entry->name,
                          {entry->history.Points().begin(), entry->history.Points().end()}});
    }
    return series;
}

// Sorts a reply into three cases: a good answer renews the row, nobody to ask empties it, and a
// refusal or silence keeps the last figures. The row is read again after RowUpdated, so a slot
// called directly by those signals must not remove this row.
void AccountsModel::OnReply(Entry& answered, const control::Reply& reply) {
    Entry* entry = &answered;
    const QString& folder = entry->row.folder;
    AccountRow& row = entry->row;
    const qint64 now = m_clock();
    // Taken before Sample adds a point, because the end of the method needs it as well.
    const bool firstAnswer = entry->history.Points().empty();
    if (reply.outcome == control::Reply::Outcome::Answered &&
        reply.answer.value(u"ok"_s).toBool()) {
        row.reach = AccountRow::Reach::Answered;
        row.status = control::StatusFromAnswer(reply.answer);
        row.statusKnown = true;
        entry->why.clear();
        if (!row.status.account.isEmpty())
            entry->name = row.status.account;
        // Added before PerHour is asked, so that the rate includes this answer.
        entry->rate.Add(now, row.status.battles);
        // The client's own rate, of the same session as its experience per hour; the one seen
        // here only for a client that does not tell it.
        row.battlesPerHour =
            row.status.battlesPerHour ? row.status.battlesPerHour : entry->rate.PerHour(now);
        // The plot starts at the first answer rather than a minute later.
        if (firstAnswer)
            Sample(*entry, now);
    } else if (const std::optional<AccountRow::Reach> unasked = UnaskedReach(reply.outcome)) {
        // The next client in the folder may know "watch".
        entry->asks = false;
        row.reach = *unasked;
        row.owner = reply.owner;
        // The figures belong to a client that is gone; left in place they would pass for those of
        // the next one.
        row.status = {};
        row.statusKnown = false;
        row.battlesPerHour.reset();
        entry->rate.Clear();
        entry->why = reply.error;
    } else {
        // The status stays, but the sums leave the row out: with two accounts at 40 and 50, the
        // second falling silent still shows 50 while the sum drops from 90 to 40.
        row.reach = AccountRow::Reach::NotAnswering;
        // A refusal carries the client's own error, which ReasonText puts into words; otherwise
        // the channel's error is used.
        entry->why = reply.outcome == control::Reply::Outcome::Answered
                         ? ReasonText(reply.answer.value(u"error"_s).toString())
                         : reply.error;
    }
    // The row number is looked up now, since rows may have moved since the handlers were
    // connected.
    RowUpdated(IndexOf(entry));
    if (row.reach == AccountRow::Reach::Answered) {
        Q_EMIT phaseSeen(folder, row.status.phase);
        if (firstAnswer)
            Q_EMIT historySampled();
    }
}

// Takes the launcher's word at once instead of waiting for the next reply. Stages other than an
// end or a failed start change the launch part of the row only.
void AccountsModel::OnLaunchChanged(const QString& folder) {
    Entry* entry = Find(folder);
    if (!entry)
        return;
    AccountRow& row = entry->row;
    row.launch = m_launcher->State(folder);
    // A folder has one client at most (its lock): once the one started here has ended, none runs.
    if (row.launch.stage == LaunchState::Stage::Ended ||
        row.launch.stage == LaunchState::Stage::FailedToStart) {
        row.reach = AccountRow::Reach::NoClient;
        row.status = {};
        row.statusKnown = false;
        row.battlesPerHour.reset();
        entry->rate.Clear();
    }
    RowUpdated(RowOf(folder));
}

// Reports the whole row, because a changed reach can alter the text and colour of nearly every
// cell. A row of -1 is ignored.
void AccountsModel::RowUpdated(int row) {
    if (row < 0)
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    Q_EMIT rowChanged(row);
    Q_EMIT sumsChanged();
}

// Compares addresses, not folder names; gives -1 when the entry is not in the table.
int AccountsModel::IndexOf(const Entry* entry) const {
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [entry](const auto& each) { return each.get() == entry; });
    return found == m_entries.cend() ? -1 : static_cast<int>(found - m_entries.cbegin());
}

AccountsModel::Entry* AccountsModel::Find(const QString& folder) const {
    const int row = RowOf(folder);
    return row < 0 ? nullptr : m_entries[static_cast<std::size_t>(row)].get();
}

} // namespace xy::accounts
