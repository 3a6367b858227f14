/*
 * Builds the method picker, forwards the signals of its list and buttons unchanged, and takes the
 * chosen method and the run state back through ShowMethod and SetRunning. The run state also
 * decides whether a close request hides the window.
 */
#include "fast_levelling_window.h"

#include "captions.h"
#include "components.h"
#include "controls/item_list.h"
#include "models/fast_methods.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace xy::ui {

namespace {

// The methods' table, then the blank fifth slot.
QStringList MethodItems() {
    QStringList items;
    for (int method = 0; method < kFastMethodCount; ++method)
        items << QString::fromUtf8(FastMethodAt(method)->itemText);
    items << QString();
    return items;
}

} // namespace

FastLevellingWindow::FastLevellingWindow(QWidget* parent)
    : ClientWindow(nullptr, {}, QSize(169, 218), parent) {
    setObjectName(u"FastLevellingWindow"_s);
    setWindowTitle(u"急速刷级[选择]"_s);
    setAttribute(Qt::WA_DeleteOnClose);

    m_methods =
        Place(new ItemList(MethodItems(), this), u"组件_高速_代刷"_s, QRect(9, 8, 144, 119));
    // Designed with four spaces; the loop writes the three-space captions.
    m_start = AddButton(this, u"按钮1"_s, QRect(9, 144, 87, 24), captions::Start4());
    m_help = AddButton(this, u"按钮2"_s, QRect(104, 144, 48, 24), u"说明"_s);
    connect(m_methods, &ItemList::currentSlotChanged, this, &FastLevellingWindow::methodChosen);
    connect(m_start, &QPushButton::clicked, this, &FastLevellingWindow::startClicked);
    connect(m_help, &QPushButton::clicked, this, &FastLevellingWindow::helpClicked);
}

// A negative index leaves the choice alone, and the current slot is not set again.
void FastLevellingWindow::ShowMethod(int index) {
    if (index >= 0 && index != m_methods->CurrentSlot())
        m_methods->SetCurrentSlot(index);
}

void FastLevellingWindow::SetRunning(bool running) {
    // Without this return, a SetRunning(false) before the first run would replace the four-space
    // caption with the three-space one.
    if (m_running == running)
        return;
    m_running = running;
    m_start->setText(running ? captions::Stop3() : captions::Start3());
}

bool FastLevellingWindow::CloseRequested() {
    // A real close would delete the window, so during a run it is only hidden.
    if (m_running) {
        hide();
        return false;
    }
    return true;
}

} // namespace xy::ui
