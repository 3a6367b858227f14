#pragma once

// What the eight windows share: the design position (50, 50) and size, the two
// settings files that keep the position between runs, the close request that a window may refuse,
// and the moment it is about to be destroyed.

#include <QString>
#include <QWidget>

namespace xy::ui {

class PositionStore;

// The settings files of a window's left and top edges; 0 for a window that keeps no position.
struct PositionFiles {
    int left = 0;
    int top = 0;
};

class ClientWindow : public QWidget {
    Q_OBJECT
public:
    ~ClientWindow() override;

    // Restoring a position: left from its left file, then top from its top file.
    // Without position files or a store, nothing happens. Part of the window's created event.
    virtual void RestorePosition();
    // Saving a position.
    void SavePosition();

    // True once a close request has been granted: the window no longer exists for the
    // program, though Qt deletes it only when control returns to the event loop.
    bool IsClosing() const { return m_closing; }

    // The component with this object name and kind, or null.
    template <typename Component> Component* Find(const QString& name) const {
        return findChild<Component*>(name);
    }

Q_SIGNALS:
    // Emitted once, when a close request is granted, or at destruction for a window that was
    // never closed (when the program ends). The window still has its position and components.
    void aboutToBeDestroyed();

protected:
    ClientWindow(PositionStore* positions, PositionFiles files, const QSize& designSize,
                 QWidget* parent = nullptr);

    // The window's answer to a close request (the title bar, or close() from code): true lets it
    // close. A window that refuses hides itself here when its rule says so.
    virtual bool CloseRequested() { return true; }
    // Runs in the granted close before aboutToBeDestroyed(); by default saves the position.
    // Not called at destruction (the derived window is gone by then): SavePosition() alone is.
    virtual void AboutToBeDestroyed();

    void closeEvent(QCloseEvent* event) override;

    PositionStore* Positions() const { return m_positions; }
    const PositionFiles& Files() const { return m_files; }
    // Whether destruction (or a granted close) writes the position files; the credit window
    // writes them on close requests instead.
    void SetSavesPositionWhenDestroyed(bool saves) { m_savesWhenDestroyed = saves; }

private:
    PositionStore* m_positions;
    PositionFiles m_files;
    bool m_savesWhenDestroyed = true;
    bool m_closing = false;
    bool m_destroyHandled = false;
};

} // namespace xy::ui
