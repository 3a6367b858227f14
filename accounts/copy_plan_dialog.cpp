#include "copy_plan_dialog.h"

#include "accounts/plan_copy.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace xy::accounts {

void OpenCopyPlanDialog(QWidget* parent, const QString& from, const QStringList& others,
                        const std::function<void(const QString&, bool)>& say) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(u"copyPlanDialog"_s);
    dialog->setWindowTitle(u"复制计划"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(
        new QLabel(u"把 %1 的计划复制到："_s.arg(QFileInfo(from).fileName()), dialog));
    auto* targets = new QListWidget(dialog);
    targets->setObjectName(u"copyPlanTargets"_s);
    for (const QString& folder : others) {
        auto* item = new QListWidgetItem(QFileInfo(folder).fileName(), targets);
        item->setData(Qt::UserRole, folder);
        item->setToolTip(QDir::toNativeSeparators(folder));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(targets);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(u"复制"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(dialog, &QDialog::accepted, dialog, [from, targets, say] {
        QStringList chosen;
        for (int i = 0; i < targets->count(); ++i)
            if (targets->item(i)->checkState() == Qt::Checked)
                chosen << targets->item(i)->data(Qt::UserRole).toString();
        const PlanCopy copy = CopyPlan(from, chosen);
        if (!copy.problems.isEmpty())
            say(copy.problems.join(u'\n'), true);
        else
            say(u"计划已复制到 %1 个账号"_s.arg(copy.copied), false);
    });
    dialog->open();
}

} // namespace xy::accounts
