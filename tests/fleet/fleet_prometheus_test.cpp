// A real Prometheus (Debian's) scrapes a real fleet: the simulator (xingye-sim) serves three
// accounts and writes their kept sign-ins into the fleet's folders, the fleet plays them with the
// client without a display, and Prometheus scrapes the fleet twice, on --metrics-listen without a
// token and on the page's listener with the bearer token from its credentials file. A PromQL
// query over Prometheus' HTTP API then gives every account's battles, and every expression of
// the Grafana dashboard is valid PromQL that Prometheus answers. Everything runs in a temporary
// folder and is ended at the end.

#include "fleet_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QUrlQuery>

#include <memory>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

const QStringList kAccounts = {u"100001"_s, u"100002"_s, u"100003"_s};

quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class FleetPrometheusTest : public FleetFixture {
protected:
    void TearDown() override {
        // The fleet first, which ends its clients, then the others.
        for (QProcess* process : {m_fleet.get(), m_prometheus.get(), m_simulator.get()}) {
            if (!process || process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(30000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        if (HasFailure()) {
            std::fprintf(stderr, "fleet:\n%s\nprometheus:\n%s\n",
                         m_fleetSaid.right(4000).toUtf8().constData(),
                         m_prometheus ? m_prometheus->readAllStandardError().right(4000).constData()
                                      : "");
        }
        FleetFixture::TearDown();
    }

    std::unique_ptr<QProcess> Start(const QString& program, const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(10000)) << program.toStdString();
        return process;
    }

    // Prometheus' answer to one query, its "data" when its status is "success".
    QJsonObject Query(const QString& expression) {
        QUrl url(u"http://127.0.0.1:%1/api/v1/query"_s.arg(m_prometheusPort));
        url.setQuery(QUrlQuery{{u"query"_s, expression}});
        QNetworkReply* reply = m_network.get(QNetworkRequest(url));
        EXPECT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000));
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        if (answer.value("status"_L1).toString() != u"success"_s)
            return {{u"error"_s, answer.value("error"_L1)}};
        return answer.value("data"_L1).toObject();
    }

    // Each account's value of a query whose series carry the account label.
    QHash<QString, double> ByAccount(const QString& expression) {
        QHash<QString, double> values;
        for (const QJsonValue& series : Query(expression).value("result"_L1).toArray()) {
            const QJsonObject one = series.toObject();
            values.insert(one.value("metric"_L1).toObject().value("account"_L1).toString(),
                          one.value("value"_L1).toArray().at(1).toString().toDouble());
        }
        return values;
    }

    std::unique_ptr<QProcess> m_simulator;
    std::unique_ptr<QProcess> m_fleet;
    std::unique_ptr<QProcess> m_prometheus;
    QString m_fleetSaid;
    quint16 m_prometheusPort = 0;
    QNetworkAccessManager m_network;
};

TEST_F(FleetPrometheusTest, PrometheusScrapesEveryAccountsBattles) {
    ASSERT_TRUE(QFileInfo(QStringLiteral(XY_PROMETHEUS)).isExecutable())
        << "Debian's prometheus package is needed (./run installs it)";
    QDir().mkpath(Root());
    const QString config = m_dir.filePath(u"config.ini"_s);
    QStringList simArguments{u"--accounts"_s, u"3"_s, u"--auto-sign-in"_s, u"--write-config"_s,
                             config};
    for (const QString& account : kAccounts)
        simArguments << u"--write-sign-in"_s
                     << QDir(Root()).filePath(u"account-"_s + account) + u"="_s + account;
    m_simulator = Start(QStringLiteral(XY_SIM_PROGRAM), simArguments);
    QByteArray simSaid;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            simSaid += m_simulator->readAllStandardOutput();
            return simSaid.contains("xingye-sim is running");
        },
        30000))
        << m_simulator->readAllStandardError().toStdString();

    m_fleet = Start(QStringLiteral(XY_FLEET_PROGRAM),
                    {u"--root"_s, Root(), u"--config"_s, config, u"--start"_s, u"wild"_s,
                     u"--client"_s, QStringLiteral(XY_CLIENT), u"--login-gap"_s, u"0"_s,
                     u"--listen"_s, u"127.0.0.1:0"_s, u"--metrics-listen"_s, u"127.0.0.1:0"_s});
    static const QRegularExpression kPage(u"网页：http://127\\.0\\.0\\.1:(\\d+)/"_s);
    static const QRegularExpression kMetrics(u"监控数据：http://127\\.0\\.0\\.1:(\\d+)/metrics"_s);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            m_fleetSaid += QString::fromUtf8(m_fleet->readAllStandardError());
            return kPage.match(m_fleetSaid).hasMatch() && kMetrics.match(m_fleetSaid).hasMatch();
        },
        15000));
    const QString pagePort = kPage.match(m_fleetSaid).captured(1);
    const QString metricsPort = kMetrics.match(m_fleetSaid).captured(1);

    // Scraped every second; the page's listener with the token from the fleet's own file.
    const QString prometheusConfig = m_dir.filePath(u"prometheus.yml"_s);
    Write(m_dir.path(), u"prometheus.yml"_s,
          u"global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
          "scrape_configs:\n"
          "  - job_name: fleet\n"
          "    static_configs:\n      - targets: ['127.0.0.1:%1']\n"
          "  - job_name: fleet-page\n"
          "    authorization:\n      credentials_file: '%3'\n"
          "    static_configs:\n      - targets: ['127.0.0.1:%2']\n"_s
              .arg(metricsPort, pagePort, QDir(Root()).filePath(u".xingye-fleet/token"_s))
              .toUtf8());
    m_prometheusPort = FreePort();
    m_prometheus = Start(QStringLiteral(XY_PROMETHEUS),
                         {u"--config.file="_s + prometheusConfig,
                          u"--storage.tsdb.path="_s + m_dir.filePath(u"prometheus-data"_s),
                          u"--web.listen-address=127.0.0.1:%1"_s.arg(m_prometheusPort),
                          u"--log.level=warn"_s});

    // Every account plays, and Prometheus has its battles from both listeners.
    const auto everyAccountBattled = [&](const QString& job) {
        const QHash<QString, double> battles =
            ByAccount(u"xingye_battles_total{job=\"%1\"}"_s.arg(job));
        for (const QString& account : kAccounts) {
            if (battles.value(u"account-"_s + account) < 1)
                return false;
        }
        return battles.size() == kAccounts.size();
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            m_fleetSaid += QString::fromUtf8(m_fleet->readAllStandardError());
            return everyAccountBattled(u"fleet"_s) && everyAccountBattled(u"fleet-page"_s);
        },
        90000))
        << Query(u"up"_s).value("result"_L1).toArray().size();
    EXPECT_EQ(ByAccount(u"sum by (account) (xingye_phase{job=\"fleet\",phase=\"logged-in\"})"_s)
                  .value(u"account-100002"_s),
              1);
    const QJsonArray clients =
        Query(u"xingye_clients{job=\"fleet\",phase=\"logged-in\"}"_s).value("result"_L1).toArray();
    ASSERT_EQ(clients.size(), 1);
    EXPECT_EQ(clients[0].toObject().value("value"_L1).toArray().at(1).toString(), u"3"_s);

    // The dashboard asks nothing Prometheus cannot answer.
    QFile dashboard(QStringLiteral(XY_GRAFANA_DASHBOARD));
    ASSERT_TRUE(dashboard.open(QIODevice::ReadOnly));
    const QJsonArray panels =
        QJsonDocument::fromJson(dashboard.readAll()).object().value("panels"_L1).toArray();
    ASSERT_FALSE(panels.isEmpty());
    for (const QJsonValue& panel : panels) {
        for (const QJsonValue& target : panel.toObject().value("targets"_L1).toArray()) {
            QString expression = target.toObject().value("expr"_L1).toString();
            expression.replace(u"$__rate_interval"_s, u"1m"_s).replace(u"$account"_s, u".*"_s);
            SCOPED_TRACE(expression.toStdString());
            EXPECT_FALSE(Query(expression).contains(u"error"_s));
        }
    }
}

} // namespace
