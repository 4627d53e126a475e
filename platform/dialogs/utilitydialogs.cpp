/*
 * Decodes packed message-box style numbers into buttons, icon and answers, and hands out the
 * process-wide dialog provider. An installed provider wins; otherwise a Qt one is built at the
 * first request that finds none installed, and is then kept for the process.
 */
#include "utilitydialogs.h"

#include "qtutilitydialogs.h"

#include <atomic>

namespace lmf::dialogs {

MessageBoxStyle MessageBoxStyle::decode(int style)
{
    MessageBoxStyle s;
    switch (style & 7) {
    case 1: s.buttons = {1, 2}; break;    // OK, Cancel
    case 2: s.buttons = {3, 4, 5}; break; // Abort, Retry, Ignore
    case 3: s.buttons = {6, 7, 2}; break; // Yes, No, Cancel
    case 4: s.buttons = {6, 7}; break;    // Yes, No
    case 5: s.buttons = {4, 2}; break;    // Retry, Cancel
    default: s.buttons = {1}; break;
    }
    switch (style & 0x70) {
    case 0x10: s.icon = Critical; break;
    case 0x20: s.icon = Question; break;
    case 0x30: s.icon = Exclamation; break;
    case 0x40: s.icon = Information; break;
    default: break;
    }
    // Bits 8 and 9 index `buttons`: 0x133 gives Yes, No, Cancel with index 1, so No (7). An index
    // past the end picks the first button.
    const size_t def = size_t((style & 0x300) >> 8);
    s.defaultButton = s.buttons[def < s.buttons.size() ? def : 0];
    for (int b : s.buttons)
        if (b == 2)
            s.closeAnswer = 2;
    if (s.buttons == std::vector<int>{1})
        s.closeAnswer = 1;
    return s;
}

namespace {
std::atomic<UtilityDialogs *> g_installed{nullptr};
}

UtilityDialogs &utilityDialogs()
{
    if (UtilityDialogs *d = g_installed.load())
        return *d;
    static QtUtilityDialogs qtDialogs;
    return qtDialogs;
}

void setUtilityDialogs(UtilityDialogs *dialogs)
{
    g_installed.store(dialogs);
}

} // namespace lmf::dialogs
