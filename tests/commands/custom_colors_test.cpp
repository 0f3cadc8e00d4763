// CustomColor.txt: the 16 slots read and written back, other lines kept.
#include "commands/custom_colors.h"
#include "core/files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace commands;

// Takes one file through load, a change to one slot, save and a second load, checking both the raw
// text and the slots, where -1 means no colour.
TEST(CustomColors, SlotsReadWrittenAndOtherLinesKept)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/CustomColor.txt";
    // A missing file gives empty slots.
    for (int c : LoadCustomColors(path))
        EXPECT_EQ(c, -1);
    AtomicWriteFile(path, "Other=keep me\r\nColorA=0000FF\r\nColorC=FFFFFFFF\r\nColorD=zz\r\n"
                          "colorp=00AbCd\r\n");
    CustomColors c = LoadCustomColors(path);
    EXPECT_EQ(c[0], 0x0000FF);
    EXPECT_EQ(c[1], -1); // no line
    EXPECT_EQ(c[2], -1); // empty slot
    EXPECT_EQ(c[3], -1); // not a colour
    EXPECT_EQ(c[15], 0x00ABCD);
    // Slot 1 had no line, so the save must add ColorB rather than rewrite one.
    c[1] = 0x123456;
    ASSERT_TRUE(SaveCustomColors(path, c));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_NE(text.find("Other=keep me\r\n"), std::string::npos);
    EXPECT_NE(text.find("ColorA=0000FF\r\n"), std::string::npos);
    EXPECT_NE(text.find("ColorB=123456\r\n"), std::string::npos);
    EXPECT_NE(text.find("ColorC=FFFFFFFF\r\n"), std::string::npos);
    EXPECT_NE(text.find("ColorP=00ABCD\r\n"), std::string::npos);
    // The lower-case line has to give way to ColorP, or slot 15 would have two lines.
    EXPECT_EQ(text.find("colorp"), std::string::npos);
    // Slot 2 goes out as FFFFFFFF and must come back as -1.
    EXPECT_EQ(LoadCustomColors(path), c);
}
