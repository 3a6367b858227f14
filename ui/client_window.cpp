/*
 * Keeps a window's position between runs and announces its end exactly once, whether through a
 * granted close or through destruction. Two flags carry this: one marks the close as granted, the
 * other tells the destructor that saving and signalling are done.
 */
#include "client_window.h"

#include "position_store.h"

#include <QCloseEvent>

namespace xy::ui {

namespace {
// Every window is designed at (50, 50); a saved position replaces that on creation.
constexpr QPoint kDesignPosition(50, 50);
} // namespace

ClientWindow::ClientWindow(PositionStore* positions, PositionFiles files, const QSize& designSize,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), m_positions(positions), m_files(files) {
    move(kDesignPosition);
    resize(designSize);
}

ClientWindow::~ClientWindow() {
    if (!m_destroyHandled) {
        m_destroyHandled = true;
        if (m_savesWhenDestroyed)
            SavePosition();
        Q_EMIT aboutToBeDestroyed();
    }
}

void ClientWindow::RestorePosition() {
    if (!m_positions || m_files.left == 0)
        return;
    const int left = m_positions->Read(m_files.left);
    // Each move keeps the other coordinate as it stands, so the two files are applied
    // independently.
    move(left, y());
    const int top = m_positions->Read(m_files.top);
    move(x(), top);
}

void ClientWindow::SavePosition() {
    if (!m_positions || m_files.left == 0)
        return;
    m_positions->Write(m_files.left, x());
    m_positions->Write(m_files.top, y());
}

void ClientWindow::AboutToBeDestroyed() {
    if (m_savesWhenDestroyed)
        SavePosition();
}

void ClientWindow::closeEvent(QCloseEvent* event) {
    // A further close event after the grant is accepted without asking, saving or signalling
    // again. Both flags are set before the signal, so a slot that calls close() ends here.
    if (m_closing) {
        event->accept();
        return;
    }
    if (!CloseRequested()) {
        event->ignore();
        return;
    }
    event->accept();
    m_closing = true;
    m_destroyHandled = true;
    AboutToBeDestroyed();
    Q_EMIT aboutToBeDestroyed();
}

} // namespace xy::ui
