#pragma once

// "复制计划": a small dialog that copies one account's plan to the accounts ticked in it.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace xy::accounts {

// Opens the dialog over parent with the other accounts' folders to tick; say(text, problem)
// tells how the copy went.
void OpenCopyPlanDialog(QWidget* parent, const QString& from, const QStringList& others,
                        const std::function<void(const QString&, bool)>& say);

} // namespace xy::accounts
