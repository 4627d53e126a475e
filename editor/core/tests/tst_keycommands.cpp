#include "keycommands.h"
#include "pagesizes.h"

#include <gtest/gtest.h>

using namespace lmf::editor;

TEST(KeyCommands, TheTableMapsKeysAndShiftStates)
{
    struct Row { int key, shift; KeyCommand command; };
    const Row rows[] = {
        {37, 0, KeyCommand::LeftMinus1}, {39, 1, KeyCommand::LeftPlus10}, {40, 0, KeyCommand::TopPlus1},
        {83, 2, KeyCommand::SaveProject}, {90, 2, KeyCommand::Undo}, {78, 2, KeyCommand::NewProject},
        {219, 2, KeyCommand::OrderDown}, {221, 3, KeyCommand::BringFront}, {74, 3, KeyCommand::FixQuirk},
        {74, 2, KeyCommand::None}, {83, 0, KeyCommand::None}, {0, 1, KeyCommand::None}, {37, 3, KeyCommand::None},
    };
    for (const Row &row : rows)
        EXPECT_EQ(keyCommandFor(row.key, row.shift), row.command) << row.key << "," << row.shift;
    EXPECT_EQ(pageSizeIndexForWidth(1152), 3);
    EXPECT_EQ(pageSizeIndexForWidth(900), -1);
}
