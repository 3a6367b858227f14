/*
 * Builds the sign-in window with its label in place and leaves room for a browser that
 * PlaceBrowser adds later, at most once.
 */
#include "sign_in_window.h"

#include "components.h"

using namespace Qt::StringLiterals;

namespace xy::ui {

SignInWindow::SignInWindow(const QString& caption, QWidget* parent)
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
}

void SignInWindow::PlaceBrowser(QWidget* browser) {
    // The first browser stays. A null or second one is ignored, and its parent is left unchanged.
    if (m_browser || browser == nullptr)
        return;
    browser->setParent(m_browserFrame);
    // Larger than its 680 by 256 frame, the browser is clipped: 16 pixels at the left, 8 at the
    // top and 8 at the right (-16 + 704 = 688).
    m_browser = Place(browser, u"超文本浏览框1"_s, QRect(-16, -8, 704, 262));
    m_browser->raise();
    m_browser->show();
}

} // namespace xy::ui
