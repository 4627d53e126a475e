#pragma once

#include "archivetestutil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <vector>

// The demo application's files as archive entries, "index.htm" first (entry 0
// is the start page) and the rest under their backslash names. An unreadable
// file leaves the list empty, so callers check `files[0].content`.
inline std::vector<lmf::archive::testing::TestFile> demoAppFiles()
{
    const QString demo = QStringLiteral(LMF_DEMO_APP_DIR);
    std::vector<lmf::archive::testing::TestFile> files;
    files.push_back({"index.htm", {}});
    QDirIterator it(demo, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {{"index.htm", {}}};
        const QString name = QDir(demo).relativeFilePath(path).replace(u'/', u'\\');
        if (name == QLatin1String("index.htm"))
            files[0].content = file.readAll().toStdString();
        else
            files.push_back({name.toStdString(), file.readAll().toStdString()});
    }
    return files;
}
