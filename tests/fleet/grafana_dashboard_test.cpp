// The Grafana dashboard in dist/grafana: valid JSON whose data source is a variable (so that it
// imports into any Grafana with any Prometheus), and whose every expression names only series the
// fleet exports, together covering each of them but the phase and health sets' detail.

#include "fleet/fleet_metrics.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

// Reads the dashboard's JSON and holds it against the text that MetricsText really produces.
// Dashboard parses the file anew on each call; a file that does not open or parse is reported
// there, and the empty object it then returns fails the later checks as well. ExportedFamilies
// supplies the names that exist, and the last test compares both ways: what an expression names
// must be exported, and the listed series must be used somewhere.
QJsonObject Dashboard() {
    QFile file(QStringLiteral(XY_GRAFANA_DASHBOARD));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

// Every family the fleet's /metrics names, of an account that tells every figure.
QSet<QString> ExportedFamilies() {
    // The figures are filled in, zeros included, so that no family is left out for want of a
    // value; one missing here would make a good expression look wrong.
    fleet::AccountView view;
    view.name = u"a"_s;
    view.phase = u"logged-in"_s;
    view.row.statusKnown = true;
    view.row.status.level = 3;
    view.row.status.experience = 10;
    view.row.status.reconnections = 0;
    view.row.status.pushFailures = 0;
    view.row.status.lastProgress = QDateTime::currentDateTime();
    const QByteArray text = fleet::MetricsText({view});
    QSet<QString> families;
    // Takes the name out of a line of the form "# TYPE name kind". Without MultilineOption the ^
    // would match only at the start of the whole text and find one family at most.
    static const QRegularExpression kType(u"^# TYPE (\\S+) "_s,
                                          QRegularExpression::MultilineOption);
    for (auto it = kType.globalMatch(QString::fromUtf8(text)); it.hasNext();)
        families.insert(it.next().captured(1));
    return families;
}

TEST(GrafanaDashboardTest, TheDataSourceIsAVariableOfEveryPanelAndQuery) {
    const QJsonObject dashboard = Dashboard();
    // Without this flag the loop would pass on a dashboard that has no such variable at all.
    bool variable = false;
    for (const QJsonValue& entry :
         dashboard.value("templating"_L1).toObject().value("list"_L1).toArray()) {
        const QJsonObject one = entry.toObject();
        if (one.value("name"_L1) == u"datasource"_s) {
            EXPECT_EQ(one.value("type"_L1).toString(), u"datasource"_s);
            EXPECT_EQ(one.value("query"_L1).toString(), u"prometheus"_s);
            variable = true;
        }
    }
    EXPECT_TRUE(variable);
    const QJsonArray panels = dashboard.value("panels"_L1).toArray();
    // Stops here on a missing or short list, because the loop below would check nothing on an
    // empty one.
    ASSERT_GE(panels.size(), 8);
    for (const QJsonValue& panel : panels) {
        SCOPED_TRACE(panel.toObject().value("title"_L1).toString().toStdString());
        // A missing key reads as an empty string through this chain of lookups, so a panel without
        // a data source fails just like one with a fixed uid.
        EXPECT_EQ(panel.toObject().value("datasource"_L1).toObject().value("uid"_L1).toString(),
                  u"${datasource}"_s);
        for (const QJsonValue& target : panel.toObject().value("targets"_L1).toArray())
            EXPECT_EQ(
                target.toObject().value("datasource"_L1).toObject().value("uid"_L1).toString(),
                u"${datasource}"_s);
    }
}

TEST(GrafanaDashboardTest, EveryExpressionNamesSeriesTheFleetExports) {
    const QSet<QString> exported = ExportedFamilies();
    // Makes sure that the set was really filled before the expressions are judged by it.
    ASSERT_TRUE(exported.contains(u"xingye_fleet_private_memory_bytes"_s));
    // The match ends at the first character that is no small letter or underscore, so
    // rate(xingye_battles_total[5m]) yields xingye_battles_total.
    static const QRegularExpression kSeries(u"\\bxingye_[a-z_]+"_s);
    QSet<QString> used;
    int expressions = 0;
    for (const QJsonValue& panel : Dashboard().value("panels"_L1).toArray()) {
        for (const QJsonValue& target : panel.toObject().value("targets"_L1).toArray()) {
            const QString expression = target.toObject().value("expr"_L1).toString();
            SCOPED_TRACE(expression.toStdString());
            ++expressions;
            int named = 0;
            // The loop header counts the matches, so that an expression naming no series of the
            // fleet fails below.
            for (auto it = kSeries.globalMatch(expression); it.hasNext(); ++named) {
                const QString series = it.next().captured();
                EXPECT_TRUE(exported.contains(series)) << series.toStdString();
                used.insert(series);
            }
            EXPECT_GT(named, 0);
        }
    }
    EXPECT_GE(expressions, 10);
    // The other direction: a series dropped from every panel is noticed here, which the check on
    // each expression cannot do.
    for (const char* series :
         {"xingye_clients", "xingye_battles_total", "xingye_experience_total", "xingye_level",
          "xingye_reconnections_total", "xingye_push_failures_total",
          "xingye_last_battle_timestamp_seconds", "xingye_fleet_private_memory_bytes",
          "xingye_fleet_resident_memory_bytes", "xingye_fleet_cpu_seconds_total"})
        EXPECT_TRUE(used.contains(QString::fromLatin1(series))) << series;
}

} // namespace
