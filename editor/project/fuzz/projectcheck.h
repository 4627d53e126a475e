#pragma once

#include <QByteArray>

namespace lmf::editor::fuzz {

// Runs the whole check of a project file (its reader, by the file's
// generation, walking every record without a page) on `bytes`. Shared by the
// fuzz target and the regression test that replays what it found.
void checkProjectBytes(const QByteArray &bytes);

} // namespace lmf::editor::fuzz
