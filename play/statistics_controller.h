#pragma once

// The statistics of a logged-in account: the recorder that the loops, the bag lists and the zone
// session report to, the figures read from its database and their CSV export. Window thread
// only.
//
//   auto stats = std::make_unique<StatisticsController>(ctx, log, StatsDatabasePath(root,
//   account)); stats->AttachZone(zone.Session()); stats->AttachPetBag(petBagController);

#include "game/run_context.h"
#include "session/status_log.h"
#include "stats/stats_recorder.h"
#include "stats/stats_summary.h"

#include <QObject>

#include <memory>

namespace xy {
class ZoneSession;
}

namespace xy::stats {
class StatsReader;
}

namespace xy::play {

class PetBagController;

class StatisticsController : public QObject {
    Q_OBJECT
public:
    // Starts recording into the database at path; the loops of ctx report to it from now on.
    StatisticsController(RunContext& ctx, StatusLog& log, const QString& databasePath,
                         QObject* parent = nullptr);
    // The loops stop reporting, then what is queued is written.
    ~StatisticsController() override;

    void AttachZone(ZoneSession& zone);
    void AttachPetBag(PetBagController& petBag);

    // This session's figures and the first pet's way to its next level, read now.
    stats::StatsSummary SessionSummary();
    // Everything the window shows (this session's and today's figures, the plots), read now.
    stats::StatsSummary Figures();
    // Writes the figures the window shows; false when the file cannot be written, with the reason
    // in error.
    bool ExportCsv(const QString& path, QString* error = nullptr);
    // Exports to the path and tells how it went (exported); a failure is said in the status log
    // too.
    void ExportTo(const QString& path);
    // Where an export goes unless the player says otherwise: beside the database, as .csv.
    QString SuggestedCsvPath() const;

    stats::StatsRecorder& Recorder() { return m_recorder; }

Q_SIGNALS:
    // How an export went, in the player's words ("已导出：…" or "统计导出失败：…").
    void exported(const QString& text, bool done);

private:
    void OpenReader();

    RunContext& m_ctx;
    StatusLog& m_log;
    stats::StatsRecorder m_recorder;
    std::unique_ptr<stats::StatsReader> m_reader; // made when the figures are first read
};

} // namespace xy::play
