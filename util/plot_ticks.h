#pragma once

// Round tick marks for the value axes of the plots, and the numbers under them as players write
// them: 8,000, 12万, 1.5亿.

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>

namespace xy {

struct RoundTicks {
    double step = 1; // 1, 2 or 5 times a power of ten
    int steps = 1;   // ticks above 0
    double Top() const { return step * steps; }
};

// Ticks from 0 up to the first round value at or above highest, at most `most` steps and never
// finer than `finest`.
inline RoundTicks RoundTicksFor(double highest, int most = 5, double finest = 1) {
    highest = std::max(highest, finest);
    const double rough = highest / most;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * power;
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough * (1 - 1e-9)) {
            step = factor * power;
            break;
        }
    }
    step = std::max(step, finest);
    const int steps = std::max(1, static_cast<int>(std::ceil(highest / step - 1e-9)));
    return {step, steps};
}

// A count as a Chinese player reads it: below ten thousand with a thousands separator, above in
// 万 (ten thousands) or 亿 (hundred millions), with one decimal where it is not whole.
inline QString CountText(double value) {
    const auto scaled = [](double v, const char* unit) {
        QString text = QString::number(v, 'f', 1);
        if (text.endsWith(QLatin1String(".0")))
            text.chop(2);
        return text + QString::fromUtf8(unit);
    };
    const double magnitude = std::abs(value);
    if (magnitude >= 1e8)
        return scaled(value / 1e8, "亿");
    if (magnitude >= 1e4)
        return scaled(value / 1e4, "万");
    return QLocale(QLocale::English).toString(static_cast<qlonglong>(std::llround(value)));
}

} // namespace xy
