#pragma once

// The place of the plot in the accounts window. The plot's library (and with it Qt Charts) is
// loaded the first time the panel is shown; without the library the panel says so and the window
// works on without a plot.

#include "accounts/exp_series.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace xy::accounts {

class ChartPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChartPanel(QWidget* parent = nullptr);

    // Kept and drawn now when the plot exists, or once it does.
    void SetSeries(std::vector<ExpSeries> series, qint64 nowMs);
    // The plot, or null before the panel was first shown or without the library.
    QWidget* Chart() const { return m_chart; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Draw();

    QWidget* m_chart = nullptr;
    QLabel* m_missing = nullptr;
    bool m_tried = false;
    std::vector<ExpSeries> m_series;
    qint64 m_nowMs = 0;
};

} // namespace xy::accounts
