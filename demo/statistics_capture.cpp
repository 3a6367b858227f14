/*
 * Opens the statistics window and refreshes it on each poll until its session shows battles and
 * none with unknown experience, then saves the picture. When the polls run out, the window is
 * saved as it stands.
 */
#include "statistics_capture.h"

#include "bind/statistics_binding.h"
#include "demo/capture_wait.h"
#include "ui/statistics_model.h"
#include "ui/statistics_window.h"

#include <QPointer>

namespace xy::app {

void CaptureStatistics(bind::StatisticsBinding* statistics,
                       std::function<void(QWidget*, const QString&)> save,
                       std::function<void()> done) {
    if (statistics == nullptr) {
        done();
        return;
    }
    statistics->OpenWindow();
    QPointer<bind::StatisticsBinding> controller(statistics);
    // The worker writes the last battles a moment later: read again until they are counted.
    const auto counted = [controller] {
        // A controller or window that is gone counts as ready, which ends the polling; the next
        // step tests both again and then saves nothing.
        if (controller == nullptr || controller->Window() == nullptr)
            return true;
        controller->Refresh();
        return controller->Window()->Model()->Summary().session.battles > 0 &&
               controller->Window()->Model()->Summary().session.unknownExperience == 0;
    };
    WhenReady(controller, counted, [controller, save, done] {
        if (controller != nullptr && controller->Window() != nullptr)
            save(controller->Window(), QStringLiteral("statistics-window"));
        done();
    });
}

} // namespace xy::app
