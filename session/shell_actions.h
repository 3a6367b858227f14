#pragma once

// What the connection, the login reply and the loops ask of the application: a message, the
// program's end, the main window hidden or retitled. The application (app::ClientApp) implements
// it over its windows; tests implement it to see what was asked. Every call is made on the window
// thread.

#include <QString>

namespace xy {

// The title of a message box that has none of its own.
inline const QString kDefaultMessageTitle = QStringLiteral("信息：");

class ShellActions {
public:
    virtual ~ShellActions() = default;

    // A message box with an OK button; returns when the player has closed it.
    virtual void ShowMessage(const QString& text, const QString& title) = 0;
    // Ends the program (after the message that explains why, if any). Returns to the caller, which
    // stops what it was doing.
    virtual void EndProgram(int exitCode) = 0;
    virtual void HideMainWindow() = 0;
    virtual void SetMainTitle(const QString& title) = 0;
};

} // namespace xy
