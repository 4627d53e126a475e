#include "batchsave.h"
#include "projectfixture.h"

#include <QImage>

using namespace lmf;
using namespace lmf::editor;
using namespace lmf::editor::testing;

namespace {

class BatchSaveTest : public ProjectTest
{
protected:
    // The command runs without ever showing a window.
    browser::WebBrowser hidden;
};

TEST_F(BatchSaveTest, OpensEitherGenerationAndSavesWithImages)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    QDir().mkpath(path("old"));
    ASSERT_TRUE(image.save(path("old/pic.png"), "PNG"));
    const QString legacy = writeLines(
        "old/site.tpr", {"!BEGIN", "!zorder:1,0",
                         "Body,Arial,0,12,,normal,left,,0,0,9000,15360,0,0,16777215,%40None%41,True,0,0",
                         "x,Arial,255,12,,bold,left,,150,150,750,1500,1,0,65535,pic%46png,True,4,0"});
    QDir().mkpath(path("new"));
    const BatchSaveResult result = saveProjectAs(hidden, programFolder(), legacy, path("new/site.v2.tpr"));
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.message, "Saved " + path("new/site.v2.tpr"));
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join("\n");

    const QStringList lines = savedLines(path("new/site.v2.tpr"));
    ASSERT_EQ(lines.size(), 8); // header, "!BEGIN", 2 records, 3 closing lines, ""
    EXPECT_EQ(lines.at(0), ProjectFiles::header);
    EXPECT_EQ(lines.at(2).section(',', 10, 11), "768px,1024px");
    EXPECT_TRUE(lines.at(3).startsWith("frame%35Main%95Heading%95Text,Arial,#ff0000,16px,bold,")) << lines.at(3);
    EXPECT_EQ(lines.at(3).section(',', 15, 15), "site%95images%92pic%46png");
    // Border colour 0 is no colour; the border keeps its width through every save.
    EXPECT_EQ(lines.at(3).section(',', 12, 13), "1px,");
    EXPECT_EQ(bytes(path("new/site_images/pic.png")), bytes(path("old/pic.png")));

    // And the saved file opens again the same way.
    const BatchSaveResult again = saveProjectAs(hidden, programFolder(), path("new/site.v2.tpr"), path("new/copy.tpr"));
    ASSERT_TRUE(again.ok) << again.message;
    EXPECT_EQ(savedLines(path("new/copy.tpr")).mid(3),
              QStringList(lines.mid(3)).replaceInStrings("site%95images", "copy%95images"));
}

TEST_F(BatchSaveTest, FailuresNameTheFileAndLine)
{
    const QString damaged =
        writeLines("bad.tpr", currentProject({pageRecord(), record("frame#Main_Heading_Text"), "frame%35Oops,Arial"}));
    const BatchSaveResult read = saveProjectAs(hidden, programFolder(), damaged, path("out.tpr"));
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.message.startsWith("Error reading project file: " + damaged + "\r\nLine 5: ")) << read.message;
    EXPECT_FALSE(QFileInfo::exists(path("out.tpr")));

    const QString good = writeLines("good.tpr", currentProject(standardRecords(3)));
    QDir().mkpath(path("taken.tpr"));
    const BatchSaveResult write = saveProjectAs(hidden, programFolder(), good, path("taken.tpr"));
    EXPECT_FALSE(write.ok);
    EXPECT_TRUE(write.message.startsWith("Error creating file:" + path("taken.tpr"))) << write.message;

    const BatchSaveResult missing = saveProjectAs(hidden, programFolder(), path("none.tpr"), path("out.tpr"));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.message.startsWith("Error reading file:" + path("none.tpr"))) << missing.message;
}

} // namespace
