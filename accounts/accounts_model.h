#pragma once

// The table of the accounts' states, for the accounts window and the fleet: one row per listed
// working folder with what its client reports over the control channel without ever waiting for
// it: each client is watched on a kept connection and tells its changes itself; a folder without
// a client is tried again once a second, and a client too old to be watched is asked once a
// second. It keeps the channel's own values (AccountRow) and shows them in
// Chinese words. It also keeps the figures the window sums and plots: each account's battles per
// hour over the last hour, and its experience per hour sampled once a minute over the last six
// hours.

#include "accounts/account_row.h"
#include "accounts/exp_series.h"
#include "accounts/rate_history.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace xy::control {
class ControlAsker;
struct Reply;
} // namespace xy::control

namespace xy::accounts {

class ClientLauncher;

class AccountsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        FolderColumn,
        AccountColumn,
        StateColumn,
        LoopColumn,
        PlanColumn,
        LevelColumn,
        BattlesColumn,
        BattlesPerHourColumn,
        ExpPerHourColumn,
        NextLevelColumn,
        LastLogColumn,
        ColumnCount
    };

    static constexpr int kPollMs = 1000;
    static constexpr int kAnswerTimeoutMs = 2500;
    static constexpr int kSampleMs = 60'000;

    // The launcher tells what became of the clients started here; it must outlive the model.
    explicit AccountsModel(const ClientLauncher* launcher, QObject* parent = nullptr);
    ~AccountsModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The listed folders in their order; rows of folders still listed keep what they know.
    void SetFolders(const QStringList& folders);
    const AccountRow& Row(int row) const;
    int RowOf(const QString& folder) const;

    // Starts watching every row, trying again every pollMs for one not watched (asking one that
    // cannot be), a first answer awaited at most answerTimeoutMs, and sampling experience per
    // hour every sampleMs. Tests shorten them.
    void Start(int pollMs = kPollMs, int answerTimeoutMs = kAnswerTimeoutMs,
               int sampleMs = kSampleMs);
    // Watches (or asks) every row that is not watched or waiting for an answer now.
    void PollNow();
    // Adds every answering account's experience per hour to its history now.
    void SampleNow();
    // How a row's text is coloured, for the faces that paint: a state that looks wrong, and
    // figures that are only the last ones told. Without a painter the model tells no colour.
    enum class Tone { Wrong, Stale };
    void SetPainter(std::function<QVariant(Tone)> paint) { m_paint = std::move(paint); }
    // The clock the rates and samples are taken on (milliseconds since the epoch).
    void SetClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // Over the accounts whose clients answer; none while no account's rate is known yet.
    std::optional<double> BattlesPerHourSum() const;
    double ExpPerHourSum() const;
    std::vector<ExpSeries> ExpHistory() const;

Q_SIGNALS:
    // A row's figures or state changed (the window's buttons follow the selected row).
    void rowChanged(int row);
    void sumsChanged();
    void historySampled();
    // Every phase a client reports (the launcher's queue waits for sign-ins on it).
    void phaseSeen(const QString& folder, const QString& phase);

private:
    struct Entry;

    void Ask(Entry& entry);
    void OnReply(Entry& entry, const control::Reply& reply);
    void OnLaunchChanged(const QString& folder);
    void Sample(Entry& entry, qint64 now);
    void RowUpdated(int row);
    Entry* Find(const QString& folder) const;
    int IndexOf(const Entry* entry) const;

    const ClientLauncher* m_launcher;
    std::vector<std::unique_ptr<Entry>> m_entries;
    QTimer* m_pollTimer;
    QTimer* m_sampleTimer;
    int m_answerTimeoutMs = kAnswerTimeoutMs;
    std::function<qint64()> m_clock;
    std::function<QVariant(Tone)> m_paint;
};

} // namespace xy::accounts
