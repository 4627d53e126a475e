// Replays every input the project reader fuzzer found (tests/data/fuzz/) and
// the seeds of its corpus: each must be checked to an answer, no crash.
#include "../fuzz/projectcheck.h"
#include "projectfiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(FuzzInputs, EveryKeptInputIsCheckedWithoutACrash)
{
    const QDir folder(QStringLiteral(LMF_TEST_DATA_DIR "/data/fuzz"));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << "the seeds are missing";
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        lmf::editor::fuzz::checkProjectBytes(file.readAll());
    }
}
