/*
 * Translates a key code and its modifier state into an editor command by searching a fixed table,
 * and returns KeyCommand::None for a pair that is not listed.
 */
#include "keycommands.h"

namespace lmf::editor {

KeyCommand keyCommandFor(int keyCode, int shift)
{
    struct Row
    {
        int shift;
        int key;
        KeyCommand command;
    };
    // Both numbers must match exactly: 83 with shift 2 gives SaveProject, with 3 it gives None. No
    // pair occurs twice, so the order of the rows does not affect the result.
    static const Row table[] = {
        {0, 37, KeyCommand::LeftMinus1}, {0, 38, KeyCommand::TopMinus1},
        {0, 39, KeyCommand::LeftPlus1},  {0, 40, KeyCommand::TopPlus1},
        {1, 37, KeyCommand::LeftMinus10}, {1, 38, KeyCommand::TopMinus10},
        {1, 39, KeyCommand::LeftPlus10},  {1, 40, KeyCommand::TopPlus10},
        {2, 83, KeyCommand::SaveProject}, {2, 90, KeyCommand::Undo},
        {2, 78, KeyCommand::NewProject},  {2, 81, KeyCommand::Quit},
        {2, 88, KeyCommand::Cut},         {2, 67, KeyCommand::Copy},
        {2, 71, KeyCommand::ToggleGrid},  {2, 219, KeyCommand::OrderDown},
        {2, 221, KeyCommand::OrderUp},    {3, 219, KeyCommand::SendBack},
        {3, 221, KeyCommand::BringFront}, {3, 74, KeyCommand::FixQuirk},
    };
    for (const Row &row : table) {
        if (row.shift == shift && row.key == keyCode)
            return row.command;
    }
    return KeyCommand::None;
}

} // namespace lmf::editor
