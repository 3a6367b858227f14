#pragma once

// The client's message boxes: an OK box and a Yes/No box. A box without a title of its own
// carries the title "信息：".
//
// Two kinds of message use them. An answer to the player's click (a skill not chosen) is a box,
// always: someone just clicked. A message about the run itself (another client in the folder, the
// login refused, no connection, the update check) comes when it comes, and it may be that nobody
// is at the machine: started by a scheduler or a service, a client never waits on a box. Such a
// message is a run message: it goes to stderr always, and to a box when someone can click, or to
// the status log when nobody can.

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace xy::ui {

// The title of a message box whose caller gives none.
QString DefaultMessageTitle();

enum class MessageKind { Ok, YesNo };

struct MessageRequest {
    MessageKind kind = MessageKind::Ok;
    QString text;
    QString title; // already completed: never empty
};

// Shows a modal box with an OK button and returns when it is closed. An empty title gives
// DefaultMessageTitle(). Window thread only.
void ShowMessage(const QString& text, const QString& title = {}, QWidget* parent = nullptr);

// Shows a modal box with Yes and No buttons; true when the answer is Yes (closing the box
// otherwise counts as No). Window thread only.
bool AskYesNo(const QString& text, const QString& title = {}, QWidget* parent = nullptr);

// Whether someone can click: false for a client started with --start, --unattended or by the
// service. Process-wide; someone can click until told otherwise.
void SetNobodyToClick(bool nobodyToClick);
bool NobodyToClick();
// Where a run message goes when nobody can click (the status log); one line, no line end.
void SetRunMessageLog(std::function<void(const QString& line)> log);

// A run message: on stderr, and in an OK box that waits when someone can click, else in the
// run message log. Window thread only.
void ShowRunMessage(const QString& text, const QString& title = {});
// A run question: with someone to click, a Yes/No box (true for Yes); with nobody, logLine goes
// to stderr and the run message log and the answer is No.
bool AskRunQuestion(const QString& text, const QString& title, const QString& logLine);
// A run message as one line: its lines trimmed and joined, for stderr and the status log.
QString RunMessageLine(const QString& text);

// Closes every box that waits, as closing it from its title bar does (a Yes/No box answers No):
// a request to end the program must not wait for a click.
void CloseMessageBoxes();

// The box that a request shows, not yet shown (pictures of it, and the real boxes).
std::unique_ptr<QMessageBox> MakeMessageBox(const MessageRequest& request,
                                            QWidget* parent = nullptr);

// Replaces the real boxes: the hook receives every request and returns the answer (true for
// Yes; ignored for an OK box). An empty function restores the real boxes. For tests.
void SetMessageHook(std::function<bool(const MessageRequest&)> hook);

} // namespace xy::ui
