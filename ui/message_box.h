#pragma once

// The client's message boxes: an OK box and a Yes/No box. A box without a title of its own
// carries the title "信息：".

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

// The box that a request shows, not yet shown (pictures of it, and the real boxes).
std::unique_ptr<QMessageBox> MakeMessageBox(const MessageRequest& request,
                                            QWidget* parent = nullptr);

// Replaces the real boxes: the hook receives every request and returns the answer (true for
// Yes; ignored for an OK box). An empty function restores the real boxes. For tests.
void SetMessageHook(std::function<bool(const MessageRequest&)> hook);

} // namespace xy::ui
