#include "sign_in_window.h"

#include "components.h"

#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace xy::ui {

SignInWindow::SignInWindow(const QString& caption, bool withBrowser, QWidget* parent)
    : ClientWindow(nullptr, {}, QSize(697, 397), parent) {
    setObjectName(u"SignInWindow"_s);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);

    AddGroupBox(this, u"分组框2"_s, QRect(8, 0, 680, 112));
    m_browserFrame = AddGroupBox(this, u"分组框1"_s, QRect(8, 114, 680, 256));
    // The label lies under the browser: created first, it is drawn below it.
    m_label = AddLabel(m_browserFrame, u"标签1"_s, QRect(124, 70, 432, 88), u"····正在登陆····"_s);
    m_label->setAlignment(Qt::AlignCenter);
    QFont font = m_label->font();
    font.setPixelSize(24);
    font.setBold(true);
    m_label->setFont(font);

    if (withBrowser)
        CreateBrowser();
}

QWebEngineView* SignInWindow::CreateBrowser() {
    if (!m_browser) {
        m_browser =
            Place(new QWebEngineView(m_browserFrame), u"超文本浏览框1"_s, QRect(-16, -8, 704, 262));
        m_browser->raise();
    }
    return m_browser;
}

} // namespace xy::ui
