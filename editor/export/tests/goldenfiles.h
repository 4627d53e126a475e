#pragma once

#include "elementrecord.h"
#include "qstringprinter.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <gtest/gtest.h>

namespace exporttest {

inline QString goldenPath(const QString &relative)
{
    return QStringLiteral(LMF_TEST_DATA_DIR "/golden/") + relative;
}

// A file's bytes as text, line ends untouched.
inline QString fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<cannot read %1>").arg(path);
    return QString::fromUtf8(file.readAll());
}

// Elements of a small input document: a JSON list of objects, each with an
// "id" and any of ElementRecord's style fields by name.
inline QList<lmf::editor::ElementRecord> loadRecords(const QString &relative)
{
    QFile file(goldenPath(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    QList<lmf::editor::ElementRecord> records;
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue &value : list) {
        const QJsonObject o = value.toObject();
        lmf::editor::ElementRecord r;
        auto get = [&](const char *key) { return o.value(QLatin1String(key)).toString(); };
        r.id = get("id");
        r.left = get("left");
        r.top = get("top");
        r.width = get("width");
        r.height = get("height");
        r.padding = get("padding");
        r.border = get("border");
        r.backgroundColor = get("backgroundColor");
        r.backgroundImage = get("backgroundImage");
        r.zIndex = get("zIndex");
        r.visibility = get("visibility");
        r.overflow = get("overflow");
        r.fontFamily = get("fontFamily");
        r.fontSize = get("fontSize");
        r.fontStyle = get("fontStyle");
        r.fontWeight = get("fontWeight");
        r.color = get("color");
        r.textAlign = get("textAlign");
        records.append(r);
    }
    return records;
}

// Compares generated text with a golden file byte for byte and names the
// first line that differs. LMF_UPDATE_GOLDEN=1 rewrites the golden file
// instead (review the change before committing it).
inline void expectGolden(const QString &actual, const QString &relative)
{
    const QString path = goldenPath(relative);
    if (qEnvironmentVariableIsSet("LMF_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual.toUtf8());
        return;
    }
    const QString expected = fileText(path);
    if (actual == expected)
        return;
    const QStringList a = actual.split(QStringLiteral("\n"));
    const QStringList e = expected.split(QStringLiteral("\n"));
    for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
        if (a.value(i) != e.value(i)) {
            ADD_FAILURE() << relative.toStdString() << " differs at line " << i + 1 << ":\n  expected: "
                          << e.value(i).toStdString() << "\n  actual:   " << a.value(i).toStdString();
            return;
        }
    }
    ADD_FAILURE() << relative.toStdString() << " differs";
}

} // namespace exporttest
