// Message boxes carry the title "信息：" when the caller gives none, and Chinese standard buttons.

#include "ui/message_box.h"
#include "ui/translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;
using namespace xy::ui;

namespace {

// Copies of what the box showed, so the checks can run after the box has been answered and is
// gone.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};

// Answers the next modal message box with the given button and records what it showed.
void AnswerNextBox(QMessageBox::StandardButton answer, std::optional<SeenBox>& seen) {
    // Call this before opening the box: the zero timer fires only once an event loop runs, which
    // is the one the modal box starts. The reference to seen stays valid because the caller is
    // blocked inside that loop.
    QTimer::singleShot(0, [answer, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failure here leaves only the lambda; seen then stays empty and the caller's own
        // ASSERT_TRUE(seen) stops the test.
        ASSERT_NE(box, nullptr);
        // Recorded before the click, because the click ends the box.
        seen = SeenBox{box->windowTitle(), box->text(), box->standardButtons()};
        box->button(answer)->click();
    });
}

TEST(MessageBox, OkBoxWithoutATitleCarriesTheDefaultOne) {
    std::optional<SeenBox> seen;
    AnswerNextBox(QMessageBox::Ok, seen);
    ShowMessage(u"请选择代刷对象哟"_s);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, u"信息："_s);
    EXPECT_EQ(seen->text, u"请选择代刷对象哟"_s);
    EXPECT_EQ(seen->buttons, QMessageBox::Ok);
}

TEST(MessageBox, OkBoxKeepsItsOwnTitle) {
    std::optional<SeenBox> seen;
    AnswerNextBox(QMessageBox::Ok, seen);
    ShowMessage(u"与服务器连接失败"_s, u"提示"_s);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, u"提示"_s);
}

TEST(MessageBox, YesNoBoxReturnsTheAnswer) {
    std::optional<SeenBox> seen;
    AnswerNextBox(QMessageBox::Yes, seen);
    EXPECT_TRUE(AskYesNo(u"更新？"_s, u"最新版本:1.1当前版本:V1.0   "_s));
    ASSERT_TRUE(seen);
    // The trailing spaces belong to the expected title: it is passed on without trimming.
    EXPECT_EQ(seen->title, u"最新版本:1.1当前版本:V1.0   "_s);
    EXPECT_EQ(seen->buttons, QMessageBox::Yes | QMessageBox::No);

    // Emptied so that the record of the first box cannot satisfy the check for the second one.
    seen.reset();
    AnswerNextBox(QMessageBox::No, seen);
    EXPECT_FALSE(AskYesNo(u"更新？"_s));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, u"信息："_s);
}

TEST(MessageBox, AHookSeesTheCompletedRequest) {
    std::vector<MessageRequest> requests;
    // With a hook set nothing has to click a button: its return value is the answer, here true for
    // the yes-no request and false for the plain one.
    SetMessageHook([&](const MessageRequest& request) {
        requests.push_back(request);
        return request.kind == MessageKind::YesNo;
    });
    ShowMessage(u"a"_s);
    const bool yes = AskYesNo(u"b"_s, u"t"_s);
    // The hook refers to the local vector, so it is removed before the test returns and before any
    // check can leave early.
    SetMessageHook({});
    EXPECT_TRUE(yes);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, MessageKind::Ok);
    // The caller gave no title, so the default has been filled in before the hook is called.
    EXPECT_EQ(requests[0].title, u"信息："_s);
    EXPECT_EQ(requests[1].title, u"t"_s);
}

// A run message with someone to click is a box; with nobody, its one line goes to the run message
// log and nothing waits. A run question with nobody answers No.
TEST(MessageBox, RunMessagesWaitOnlyWhenSomeoneCanClick) {
    QStringList logged;
    SetRunMessageLog([&](const QString& line) { logged << line; });
    std::optional<SeenBox> seen;
    AnswerNextBox(QMessageBox::Ok, seen);
    ShowRunMessage(u"与服务器连接失败\n连接 127.0.0.1:443 失败"_s, u"提示"_s);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->text, u"与服务器连接失败\n连接 127.0.0.1:443 失败"_s);
    EXPECT_TRUE(logged.isEmpty());

    SetNobodyToClick(true);
    ShowRunMessage(u"与服务器连接失败\n连接 127.0.0.1:443 失败"_s, u"提示"_s);
    const bool yes = AskRunQuestion(u"更新？"_s, u"t"_s, u"有新版本 V1.1"_s);
    SetNobodyToClick(false);
    SetRunMessageLog({});
    EXPECT_FALSE(yes);
    EXPECT_EQ(logged,
              (QStringList{u"与服务器连接失败 连接 127.0.0.1:443 失败"_s, u"有新版本 V1.1"_s}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(MessageBox, ARunMessageIsOneLineAndChineseRunsOnAfterItsPunctuation) {
    EXPECT_EQ(RunMessageLine(u"       →当前有新版本！←      \r\n当前版本：V1.0    \r\n"_s),
              u"→当前有新版本！← 当前版本：V1.0"_s);
    EXPECT_EQ(RunMessageLine(u"找不到 a.ini。\n请照 b 写一份"_s), u"找不到 a.ini。请照 b 写一份"_s);
    EXPECT_EQ(RunMessageLine(u"失败\n\n连接 x"_s), u"失败 连接 x"_s);
}

// A request to end the program closes the boxes that wait, as closing them from the title bar
// does: a Yes/No box answers No.
TEST(MessageBox, ClosingTheWaitingBoxesAnswersNo) {
    QTimer::singleShot(0, [] {
        ASSERT_NE(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), nullptr);
        // A box inside the box's wait, as a second message would come.
        QTimer::singleShot(0, [] { CloseMessageBoxes(); });
        ShowMessage(u"inner"_s);
    });
    EXPECT_FALSE(AskYesNo(u"更新？"_s));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// With Qt's Chinese translations loaded the standard buttons read as on a Chinese desktop.
TEST(MessageBox, StandardButtonsReadChinese) {
    ASSERT_TRUE(InstallChineseTranslations(*QCoreApplication::instance()))
        << "Qt's translations (Debian package qt6-translations-l10n) are missing";
    struct Case {
        MessageKind kind;
        QMessageBox::StandardButton button;
        QString text;
    };
    const Case cases[] = {{MessageKind::Ok, QMessageBox::Ok, u"确定"_s},
                          {MessageKind::YesNo, QMessageBox::Yes, u"是"_s},
                          {MessageKind::YesNo, QMessageBox::No, u"否"_s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The box is only built, not run, so its buttons can be read without a modal loop or a
        // timer.
        const auto box = MakeMessageBox({c.kind, u"更新？"_s, u"信息："_s});
        QAbstractButton* button = box->button(c.button);
        ASSERT_NE(button, nullptr);
        // Qt's translation may add a mnemonic, as in 是(&Y).
        EXPECT_TRUE(button->text().startsWith(c.text)) << button->text().toStdString();
    }
}

} // namespace
