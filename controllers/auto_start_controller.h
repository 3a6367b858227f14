#pragma once

// Starting the wild battle loop without a click, for players who start their clients from a
// scheduler: once the client is logged in, the 刷野 button is pressed as the player would, and
// when the model's monster and skill slots have come, the chosen slots become the model's choice
// and the loop starts through its controller. Gives up after a minute without both lists.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace xy {
class StatusLog;
}

namespace xy::ui {
class WindowRegistry;
}

namespace xy::controllers {

class WildBattleController;

// The slot that "which" names among a list's slot texts: empty names the first filled slot, a
// number its position (1 is the first slot), anything else the filled slot with exactly that text,
// else the first that contains it. -1 when none does.
int ChooseSlot(const QStringList& slotTexts, const QString& which);
// A list's slot texts without the blank "no choice" slot that ends it.
QStringList ChoosableSlots(QStringList slotTexts);
// Whether any of the slot texts is filled.
bool HasItems(const QStringList& texts);

class AutoStartController : public QObject {
    Q_OBJECT
public:
    struct Choice {
        QString monster;
        QString skill;
    };

    AutoStartController(ui::WindowRegistry& windows, controllers::WildBattleController& wild,
                        StatusLog& log, Choice choice, QObject* parent = nullptr);

    // Once logged in: opens the window and waits for its lists.
    void Begin();

    static constexpr int kPollMs = 200;
    static constexpr int kGiveUpMs = 60000;

Q_SIGNALS:
    // The loop was started, or it will not be (the reason is in the status log).
    void started();
    void failed(const QString& reason);

private:
    void Poll();
    void Fail(const QString& reason);

    ui::WindowRegistry& m_windows;
    controllers::WildBattleController& m_wild;
    StatusLog& m_log;
    Choice m_choice;
    QTimer m_poll;
    int m_waitedMs = 0;
};

} // namespace xy::controllers
