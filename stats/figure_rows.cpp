/*
 * Formats a statistics summary as text rows and writes them out as CSV. FigureRows makes the rows,
 * FiguresCsv joins them with a second table of experience per day, and ExportFiguresCsv saves that
 * text so that a failed write leaves an earlier export in place.
 */
#include "figure_rows.h"

#include "util/duration_text.h"

#include <QDateTime>
#include <QSaveFile>

namespace xy::stats {

namespace {

// The division drops a part second: 1999 ms count as 1 second.
QString Duration(std::int64_t ms) {
    return DurationText(ms / 1000);
}

QString Number(std::int64_t value) {
    return QString::number(value);
}

// One decimal, so 19.74 shows as 19.7. QString::number ignores the locale and writes a point, so a
// rate never brings a comma into the CSV.
QString Rate(double value) {
    return QString::number(value, 'f', 1);
}

// Inner quotes are doubled before the outer ones are added, as doing it afterwards would double
// those too. The field a"b becomes "a""b".
QString CsvField(const QString& field) {
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n'))
        return field;
    QString quoted = field;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

std::vector<FigureRow> FigureRows(const StatsSummary& summary) {
    const PeriodFigures& s = summary.session;
    const PeriodFigures& t = summary.today;
    auto row = [](const char* caption, QString session, QString today) {
        return FigureRow{QString::fromUtf8(caption), std::move(session), std::move(today)};
    };
    std::vector<FigureRow> rows = {
        row("运行时间", Duration(s.runTimeMs), Duration(t.runTimeMs)),
        row("战斗次数", Number(s.battles), Number(t.battles)),
        row("每小时战斗", Rate(s.BattlesPerHour()), Rate(t.BattlesPerHour())),
        row("获得经验", Number(s.experience), Number(t.experience)),
        row("每小时经验", Rate(s.ExperiencePerHour()), Rate(t.ExperiencePerHour())),
        row("经验未知的战斗", Number(s.unknownExperience), Number(t.unknownExperience)),
        row("升级次数", Number(s.levelUps), Number(t.levelUps)),
        row("神殿次数", Number(s.templeRuns), Number(t.templeRuns)),
        row("学分次数", Number(s.creditCycles), Number(t.creditCycles)),
        row("金钱", Number(s.awards.money), Number(t.awards.money)),
        row("学分", Number(s.awards.credits), Number(t.awards.credits)),
        row("体能", Number(s.awards.power), Number(t.awards.power)),
        row("智慧", Number(s.awards.intellect), Number(t.awards.intellect)),
        row("魅力", Number(s.awards.charm), Number(t.awards.charm)),
        row("断线次数", Number(s.connectionLosses), Number(t.connectionLosses)),
    };
    // A dash stands for a level that is not known; a level of 0 would still be shown as 0.
    const QString level =
        summary.firstPetLevel ? QString::number(*summary.firstPetLevel) : QStringLiteral("-");
    // Hours become milliseconds for Duration: 0.5 hours give 1,800,000 ms, which is 1800 seconds.
    const QString toNext =
        summary.hoursToNextLevel
            ? Duration(static_cast<std::int64_t>(*summary.hoursToNextLevel * 3'600'000.0))
            : QStringLiteral("-");
    // These two figures belong to no period, so both columns show the same text.
    rows.push_back(row("第一只宠物等级", level, level));
    rows.push_back(row("距下一级", toNext, toNext));
    return rows;
}

QString FiguresCsv(const StatsSummary& summary) {
    QString csv = QStringLiteral("项目,本次,今天\r\n");
    for (const FigureRow& row : FigureRows(summary))
        csv += CsvField(row.caption) + u',' + CsvField(row.session) + u',' + CsvField(row.today) +
               QStringLiteral("\r\n");
    // The leading CR LF leaves an empty line between the two tables.
    csv += QStringLiteral("\r\n日期,经验\r\n");
    // The day's start is turned into a date in the local time zone, so the same summary can show
    // other dates on a machine set to another zone.
    for (const DayPoint& day : summary.days)
        csv += QDateTime::fromMSecsSinceEpoch(day.dayStartMs).toString(u"yyyy-MM-dd") + u',' +
               QString::number(day.experience) + QStringLiteral("\r\n");
    return csv;
}

bool ExportFiguresCsv(const StatsSummary& summary, const QString& path, QString* error) {
    // QSaveFile writes to a temporary file and replaces the one at path only in commit.
    QSaveFile file(path);
    const QByteArray bytes = "\xEF\xBB\xBF" + FiguresCsv(summary).toUtf8();
    // Every step is checked: a write that failed must not be renamed over an older export.
    bool exported =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    // The reason is read right after the failing step, before cancelWriting can affect it.
    QString reason = file.errorString();
    if (!exported) {
        file.cancelWriting();
    } else if (!file.commit()) {
        // commit can still fail after each write has succeeded, so its result counts as well and
        // its own reason replaces the earlier text.
        exported = false;
        reason = file.errorString();
    }
    // On success the caller's error string is left untouched.
    if (!exported && error != nullptr)
        *error = reason;
    return exported;
}

} // namespace xy::stats
