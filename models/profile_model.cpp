/*
 * Stores each text before signalling, so a directly connected view gets the same value from the
 * getter.
 */
#include "profile_model.h"

namespace xy {

ProfileModel::ProfileModel(QObject* parent) : QObject(parent) {}

void ProfileModel::SetMoney(const QString& money) {
    m_money = money;
    Q_EMIT moneyChanged(m_money);
}

void ProfileModel::SetOnlineTime(const QString& onlineTime) {
    m_onlineTime = onlineTime;
    Q_EMIT onlineTimeChanged(m_onlineTime);
}

} // namespace xy
