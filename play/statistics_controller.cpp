/*
 * Records one account's statistics and reads figures back from the same database. Events reach the
 * recorder through ctx.events, set for as long as this controller lives, and through the signals
 * of the zone session and the pet bag once they are attached. Figures and exports are read afresh
 * at each call, through a reader opened on demand.
 */
#include "statistics_controller.h"

#include "play/pet_bag_controller.h"
#include "session/zone_session.h"
#include "stats/figure_rows.h"
#include "stats/stats_reader.h"
#include "util/gbk.h"

#include <QDir>
#include <QFileInfo>

namespace xy::play {

StatisticsController::StatisticsController(RunContext& ctx, StatusLog& log,
                                           const QString& databasePath, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_log(log),
      m_recorder({.path = databasePath,
                  .log = [&log](const QString& line) { log.AppendLog(GbkFromQString(line)); },
                  .levelNeed = stats::TableNeed(ctx.reference)}) {
    m_ctx.events.store(&m_recorder);
}

StatisticsController::~StatisticsController() {
    // Cleared while m_recorder still exists, so that whoever loads the pointer afterwards finds
    // null and not a destroyed recorder.
    m_ctx.events.store(nullptr);
    m_reader.reset();
}

void StatisticsController::AttachZone(ZoneSession& zone) {
    // With this as the context object, the connection goes when the controller does.
    connect(&zone, &ZoneSession::connectionLost, this, [this] { m_recorder.ConnectionLost(); });
}

void StatisticsController::AttachPetBag(PetBagController& petBag) {
    connect(&petBag, &PetBagController::petBagListed, this,
            [this](const PetBag& bag) { m_recorder.PetBagListed(bag); });
}

// An open reader is kept between calls; one that could not open is replaced at the next call, so
// figures turn up once the database exists.
void StatisticsController::OpenReader() {
    // The database appears with the worker's first write; until then a reader finds nothing.
    if (!m_reader || !m_reader->IsOpen())
        m_reader = std::make_unique<stats::StatsReader>(m_recorder.Path());
}

stats::StatsSummary StatisticsController::Figures() {
    OpenReader();
    return m_reader->Read(stats::RangeAt(m_recorder.SessionStartMs(), m_recorder.NowMs()));
}

stats::StatsSummary StatisticsController::SessionSummary() {
    OpenReader();
    return m_reader->ReadSession(stats::RangeAt(m_recorder.SessionStartMs(), m_recorder.NowMs()));
}

bool StatisticsController::ExportCsv(const QString& path, QString* error) {
    return stats::ExportFiguresCsv(Figures(), path, error);
}

void StatisticsController::ExportTo(const QString& path) {
    QString error;
    const bool done = ExportCsv(path, &error);
    // The log gets the bare fact; the path and the reason go out with the signal.
    if (!done)
        m_log.AppendLog(GBK("统计导出失败"));
    const QString where = QDir::toNativeSeparators(path);
    Q_EMIT exported(done ? QStringLiteral("已导出：%1").arg(where)
                         : QStringLiteral("统计导出失败：%1\n%2").arg(where, error),
                    done);
}

QString StatisticsController::SuggestedCsvPath() const {
    const QFileInfo database(m_recorder.Path());
    // completeBaseName() drops only the last suffix: a database a.b.db suggests a.b.csv in the
    // same folder.
    return database.absoluteDir().filePath(database.completeBaseName() + QStringLiteral(".csv"));
}

} // namespace xy::play
