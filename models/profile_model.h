#pragma once

// What the main window shows of the player: the money and online time as the server last sent
// them. Window thread only; the records themselves stay in RunContext.

#include <QObject>
#include <QString>

namespace xy {

class ProfileModel : public QObject {
    Q_OBJECT
public:
    explicit ProfileModel(QObject* parent = nullptr);

    const QString& Money() const { return m_money; }
    const QString& OnlineTime() const { return m_onlineTime; }

    // Each setter tells the views, also when the value repeats: the server's answer is shown
    // again as it came.
    void SetMoney(const QString& money);
    void SetOnlineTime(const QString& onlineTime);

Q_SIGNALS:
    void moneyChanged(const QString& money);
    void onlineTimeChanged(const QString& onlineTime);

private:
    QString m_money;
    QString m_onlineTime;
};

} // namespace xy
