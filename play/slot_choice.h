#pragma once

// Choosing a slot of a loop's list by what someone typed (--monster, --skill, a plan's task).

#include <QString>
#include <QStringList>

namespace xy::play {

// The slot that "which" names among a list's slot texts: empty names the first filled slot, a
// number its position (1 is the first slot), anything else the filled slot with exactly that text,
// else the first that contains it. -1 when none does.
int ChooseSlot(const QStringList& slotTexts, const QString& which);
// A list's slot texts without the blank "no choice" slot that ends it.
QStringList ChoosableSlots(QStringList slotTexts);
// Whether any of the slot texts is filled.
bool HasItems(const QStringList& texts);

} // namespace xy::play
