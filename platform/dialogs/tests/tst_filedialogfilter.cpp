/*
 * Table tests for two functions on strings: toQtFilter, which turns "description|patterns" pairs
 * into Qt name filters, and applyDefaultExtension, which completes a path that has no extension.
 * SCOPED_TRACE makes a failure name its row.
 */
#include "filedialogfilter.h"
#include "qstringprinter.h"

#include <gtest/gtest.h>

using namespace lmf::dialogs;

TEST(FileDialogFilter, WindowsFiltersBecomeQtFilters)
{
    // Parts are read in pairs. "Text|*.txt|All" has three, so "All" is left without patterns and
    // is expected as "All (*)". A pattern list already in the description must not appear twice,
    // and text that is already a Qt filter passes unchanged.
    const struct {
        const char *name;
        const char *windows;
        const char *qt;
    } rows[] = {
        {"project", "Template Project File (*.tpr)|*.tpr", "Template Project File (*.tpr)"},
        {"two entries, patterns split at ';'",
         "GIF Images (*.gif)|*.gif|JPG Images (*.jpeg;*.jpg)|*.jpeg;*.jpg",
         "GIF Images (*.gif);;JPG Images (*.jpeg *.jpg)"},
        {"description without patterns", "Text|*.txt", "Text (*.txt)"},
        {"empty description", "|*.css", "(*.css)"},
        {"last description without its pattern half", "Text|*.txt|All", "Text (*.txt);;All (*)"},
        {"empty pattern half", "All|", "All (*)"},
        {"already a Qt filter", "Images (*.png *.gif);;All (*)", "Images (*.png *.gif);;All (*)"},
        {"empty", "", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(toQtFilter(QString::fromUtf8(row.windows)), QString::fromUtf8(row.qt));
    }
}

TEST(FileDialogFilter, DefaultExtensionOnlyForNamesWithoutOne)
{
    // The extension may come as "*.tpr", ".tpr" or "tpr" with the same result. A different
    // extension already present wins, and an empty one or "*.*" adds nothing.
    const struct {
        const char *path;
        const char *ext;
        const char *expected;
    } rows[] = {
        {"/w/site", "*.tpr", "/w/site.tpr"},
        {"/w/site", ".tpr", "/w/site.tpr"},
        {"/w/site", "tpr", "/w/site.tpr"},
        {"/w/site.tpr", "*.tpr", "/w/site.tpr"},
        {"/w/site.txt", "*.tpr", "/w/site.txt"},
        {"/w.d/site", "*.tpr", "/w.d/site.tpr"}, // a dot in a folder is no extension
        {"/w/site", "", "/w/site"},
        {"/w/site", "*.*", "/w/site"},
        {"", "*.tpr", ""}, // cancelled stays cancelled
    };
    for (const auto &row : rows) {
        // The std::string comes first so that + joins text; two char pointers cannot be added.
        SCOPED_TRACE(std::string(row.path) + " + " + row.ext);
        EXPECT_EQ(applyDefaultExtension(QString::fromUtf8(row.path), QString::fromUtf8(row.ext)),
                  QString::fromUtf8(row.expected));
    }
}
