#pragma once

// The statistics window "统计": a table of this session's and today's figures, the plots of
// experience per hour over the session and per day over the last 14 days, and the CSV export.
// It only shows what it is given; the app's controller reads the database and hands it over.

#include "stats/stats_summary.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace xy::ui {

class StatisticsModel;

class StatisticsWindow : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsWindow(QWidget* parent = nullptr);

    void SetSummary(const stats::StatsSummary& summary);

    StatisticsModel* Model() const { return m_model; }
    QTableView* Table() const { return m_table; }
    QPushButton* ExportButton() const { return m_export; }
    // The line under the table that tells how the last export went.
    QLabel* ExportResult() const { return m_exportResult; }
    void ShowExportResult(const QString& text, bool succeeded);
    // The plots, or null when their library could not be loaded.
    QWidget* Charts() const { return m_charts; }

Q_SIGNALS:
    void exportRequested();
    // Shown again after being hidden: its figures are due.
    void shownAgain();

protected:
    void showEvent(QShowEvent* event) override;

private:
    StatisticsModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_exportResult = nullptr;
    QWidget* m_charts = nullptr;
};

} // namespace xy::ui
