/*
 * Both public calls pass through one function, which completes the title and then gets an answer
 * either from the installed hook or from a real modal box. Building a box is separate from running
 * it, so a box can be made without blocking. The hook is shared by the whole program and is looked
 * up anew on each call, so a change takes effect from the next message on.
 */
#include "message_box.h"

#include <QMessageBox>

#include <utility>

using namespace Qt::StringLiterals;

namespace xy::ui {
namespace {

// Returned by reference, so the same accessor serves for testing, calling and assigning the hook.
std::function<bool(const MessageRequest&)>& Hook() {
    static std::function<bool(const MessageRequest&)> hook;
    return hook;
}

bool Show(MessageKind kind, const QString& text, const QString& title, QWidget* parent) {
    const MessageRequest request{kind, text, title.isEmpty() ? DefaultMessageTitle() : title};
    if (Hook())
        return Hook()(request);

    const std::unique_ptr<QMessageBox> box = MakeMessageBox(request, parent);
    const int answer = box->exec();
    // An OK box yields true however it was closed; a Yes/No box yields true only for Yes.
    return kind == MessageKind::Ok || answer == QMessageBox::Yes;
}

} // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(const MessageRequest& request, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, request.title, request.text,
                                             QMessageBox::NoButton, parent);
    if (request.kind == MessageKind::Ok) {
        box->setIcon(QMessageBox::Information);
        box->setStandardButtons(QMessageBox::Ok);
        return box;
    }
    box->setIcon(QMessageBox::Question);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Makes Esc and the window's close button count as No, so exec() returns No for them.
    box->setEscapeButton(QMessageBox::No);
    return box;
}

QString DefaultMessageTitle() {
    return u"信息："_s;
}

void ShowMessage(const QString& text, const QString& title, QWidget* parent) {
    Show(MessageKind::Ok, text, title, parent);
}

bool AskYesNo(const QString& text, const QString& title, QWidget* parent) {
    return Show(MessageKind::YesNo, text, title, parent);
}

void SetMessageHook(std::function<bool(const MessageRequest&)> hook) {
    Hook() = std::move(hook);
}

} // namespace xy::ui
