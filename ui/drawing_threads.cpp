/*
 * Limits Qt's global thread pool to one worker thread.
 */
#include "drawing_threads.h"

#include <QThreadPool>

namespace xy::ui {

void KeepDrawingOnOnePoolThread() {
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

} // namespace xy::ui
