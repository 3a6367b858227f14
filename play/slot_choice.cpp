/*
 * Turns typed text into a zero-based slot index, or -1, trying the strictest reading first.
 */
#include "slot_choice.h"

#include <algorithm>

namespace xy::play {

QStringList ChoosableSlots(QStringList slotTexts) {
    // removeLast() must not be called on an empty list.
    if (!slotTexts.isEmpty())
        slotTexts.removeLast();
    return slotTexts;
}

bool HasItems(const QStringList& texts) {
    return std::any_of(texts.begin(), texts.end(), [](const QString& t) { return !t.isEmpty(); });
}

int ChooseSlot(const QStringList& slotTexts, const QString& which) {
    const QString wanted = which.trimmed();
    if (wanted.isEmpty()) {
        for (int slot = 0; slot < slotTexts.size(); ++slot)
            if (!slotTexts[slot].isEmpty())
                return slot;
        return -1;
    }
    bool isNumber = false;
    const int position = wanted.toInt(&isNumber);
    // A number is settled by position alone: "2" gives index 1 if that slot is filled, and "7"
    // among five slots gives -1 even if some text contains a 7.
    if (isNumber)
        return position >= 1 && position <= slotTexts.size() && !slotTexts[position - 1].isEmpty()
                   ? position - 1
                   : -1;
    // wanted is not empty here, so a blank slot cannot match.
    const int exact = static_cast<int>(slotTexts.indexOf(wanted));
    if (exact >= 0)
        return exact;
    for (int slot = 0; slot < slotTexts.size(); ++slot)
        if (slotTexts[slot].contains(wanted))
            return slot;
    return -1;
}

} // namespace xy::play
