/*
 * Shows messages and yes/no questions in modal boxes, or does without them when a hook is set or
 * nobody is there to click. ShowMessage and AskYesNo both end in Show, which prefers the hook to a
 * real box. The run variants sit on top and turn to stderr and the run message log when no click
 * can come. The hook, the log, the flag and the list of open boxes are shared by the whole
 * process.
 */
#include "message_box.h"

#include "util/message_line.h"

#include <QCoreApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;

namespace xy::ui {
namespace {

// Built on first use, so it can be set even during another file's static initialisation.
std::function<bool(const MessageRequest&)>& Hook() {
    static std::function<bool(const MessageRequest&)> hook;
    return hook;
}

bool g_nobodyToClick = false;

std::function<void(const QString&)>& RunMessageLog() {
    static std::function<void(const QString&)> log;
    return log;
}

// The boxes that wait now, innermost last.
QList<QPointer<QMessageBox>>& OpenBoxes() {
    // A QPointer turns null once its box is destroyed, hence the test in CloseMessageBoxes.
    static QList<QPointer<QMessageBox>> boxes;
    return boxes;
}

// An Ok message returns true however its box was closed; a question returns true only for Yes. A
// hook's answer is passed on as it is.
bool Show(MessageKind kind, const QString& text, const QString& title, QWidget* parent) {
    const MessageRequest request{kind, text, title.isEmpty() ? DefaultMessageTitle() : title};
    if (Hook())
        return Hook()(request);

    const std::unique_ptr<QMessageBox> box = MakeMessageBox(request, parent);
    OpenBoxes().append(box.get());
    // exec runs a nested event loop, so another box can open while this one waits.
    const int answer = box->exec();
    OpenBoxes().removeAll(box.get());
    return kind == MessageKind::Ok || answer == QMessageBox::Yes;
}

void ToStderr(const QString& line) {
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty())
        program = u"xingye"_s;
    std::fprintf(stderr, "%s: %s\n", program.toLocal8Bit().constData(),
                 line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Without a log set, the line is dropped here.
void ToRunMessageLog(const QString& line) {
    if (RunMessageLog())
        RunMessageLog()(line);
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
    // Escape and the title bar's close button count as No.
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

void SetNobodyToClick(bool nobodyToClick) {
    g_nobodyToClick = nobodyToClick;
}

bool NobodyToClick() {
    return g_nobodyToClick;
}

void SetRunMessageLog(std::function<void(const QString&)> log) {
    RunMessageLog() = std::move(log);
}

QString RunMessageLine(const QString& text) {
    return OneLineMessage(text);
}

void ShowRunMessage(const QString& text, const QString& title) {
    const QString line = RunMessageLine(text);
    // Written before the box opens, because ShowMessage returns only after the box is closed.
    ToStderr(line);
    if (NobodyToClick())
        ToRunMessageLog(line);
    else
        ShowMessage(text, title);
}

// With nobody to click, the answer is No at once, and logLine is logged in place of the question.
bool AskRunQuestion(const QString& text, const QString& title, const QString& logLine) {
    if (!NobodyToClick())
        return AskYesNo(text, title);
    ToStderr(logLine);
    ToRunMessageLog(logLine);
    return false;
}

// A question closed this way counts as No. The list does not change during the loop, as Show
// removes its box only after exec returns.
void CloseMessageBoxes() {
    // Each box's own loop ends; its caller goes on once this returns to the event loop.
    for (const QPointer<QMessageBox>& box : std::as_const(OpenBoxes()))
        if (box)
            box->reject();
}

// An empty function brings the real boxes back.
void SetMessageHook(std::function<bool(const MessageRequest&)> hook) {
    Hook() = std::move(hook);
}

} // namespace xy::ui
