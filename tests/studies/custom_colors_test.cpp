// The custom colours of the colour chooser in "CustomColor.txt", and the chooser run through
// the modal hook.
#include "core/files.h"
#include "tests/support/program_test.h"
#include "ui/colordialog.h"
#include "ui/custom_colors.h"
#include "ui/messagebox.h"

#include <QColorDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Runs the colour chooser without a user and checks the text left in the custom colour file. A
// temporary program folder gives each test its own file, Answer() installs a modal hook that
// replies in the user's place, and Text() reads the result back. Colours are integers with red in
// the lowest byte, stored as hex digits; -1 is an empty slot, stored as FFFFFFFF. Answer() has to
// run before ChooseColor(), and TearDown() takes the hook away again.
struct CustomColorsTest : ::testing::Test {
    QTemporaryDir dir;
    void SetUp() override { SetProgramFolder(dir.path().toStdString() + "/"); }
    void TearDown() override { SetModalDialogHook(nullptr); }
    std::string File() const { return CustomColorsPath(); }
    std::string Text() const
    {
        std::string s;
        ReadWholeFile(File(), s);
        return s;
    }
    // Answers the chooser: picks `colour` (COLORREF) and sets custom slot 0 to `custom`.
    void Answer(int colour, int custom, bool ok)
    {
        SetModalDialogHook([=](QDialog &d) {
            auto &c = dynamic_cast<QColorDialog &>(d);
            // 0x0000FF gives QColor(255, 0, 0), pure red.
            c.setCurrentColor(QColor(colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16));
            // The custom slots are static in QColorDialog, so slot 0 changes even when the answer
            // is Rejected; the cancel test relies on that.
            QColorDialog::setCustomColor(0,
                                         QColor(custom & 0xFF, (custom >> 8) & 0xFF, custom >> 16));
            return ok ? QDialog::Accepted : QDialog::Rejected;
        });
    }
};
} // namespace

TEST_F(CustomColorsTest, FirstChoiceWritesAllSixteenSlots)
{
    Answer(0x0000FF, 0x00FF00, true);
    int colour = 0x123456;
    ASSERT_TRUE(ChooseColor(colour));
    EXPECT_EQ(colour, 0x0000FF);
    std::string want = "ColorA=00FF00\r\n";
    for (char c = 'B'; c <= 'P'; ++c)
        want += std::string("Color") + c + "=FFFFFFFF\r\n";
    EXPECT_EQ(Text(), want);
}

TEST_F(CustomColorsTest, CancelChangesNeitherColourNorFile)
{
    // A save would respell the key as ColorB, so the comparison below notices even a rewrite with
    // equal values.
    AtomicWriteFile(File(), "colorb=0000FF\r\n");
    Answer(0x0000FF, 0x00FF00, false);
    int colour = 7;
    EXPECT_FALSE(ChooseColor(colour));
    EXPECT_EQ(colour, 7);
    EXPECT_EQ(Text(), "colorb=0000FF\r\n");
}

TEST_F(CustomColorsTest, SlotsReadWithoutRegardToCaseAndRewrittenInPlace)
{
    AtomicWriteFile(File(),
                    "; mine\r\ncolorc=abcdef\r\nColorA=\r\nColorD=zz\r\nColorE=FFFFFFFF\r\n");
    CustomColors colours = LoadCustomColors(File());
    EXPECT_EQ(colours[0], -1); // empty value
    EXPECT_EQ(colours[1], -1); // no line
    EXPECT_EQ(colours[2], 0xABCDEF);
    EXPECT_EQ(colours[3], -1); // not a colour: that slot only
    EXPECT_EQ(colours[4], -1); // the empty slot as written
    colours[1] = 0xFF;
    ASSERT_TRUE(SaveCustomColors(File(), colours));
    const std::string text = Text();
    // The 74 characters are the five old lines in their old order: 8 for the comment, 15 for
    // ColorC and 17 for each of the three empty slots.
    EXPECT_EQ(text.substr(0, 74),
              "; mine\r\nColorC=ABCDEF\r\nColorA=FFFFFFFF\r\nColorD=FFFFFFFF\r\n"
              "ColorE=FFFFFFFF\r\n");
    // ColorB had no line before, so it is added after those five.
    EXPECT_NE(text.find("ColorB=0000FF\r\n"), std::string::npos);
    EXPECT_EQ(LoadCustomColors(File()), colours);
}

TEST_F(CustomColorsTest, ADamagedLineStillOpensTheChooser)
{
    AtomicWriteFile(File(), "ColorA=XYZ\r\nColorB=00FF00\r\n");
    Answer(0x0000FF, 0x112233, true);
    int colour = 5;
    ASSERT_TRUE(ChooseColor(colour));
    EXPECT_EQ(colour, 0x0000FF);
    const std::string text = Text();
    // Two lines of 15 characters: the damaged slot takes the new colour, its neighbour keeps the
    // one loaded.
    EXPECT_EQ(text.substr(0, 30), "ColorA=112233\r\nColorB=00FF00\r\n");
}

TEST_F(CustomColorsTest, AFileThatCannotBeWrittenKeepsTheChoice)
{
    // The folder is gone: the colour is chosen all the same, only the custom colours are lost.
    SetProgramFolder(dir.path().toStdString() + "/missing/");
    Answer(0x00FF00, 0x00FF00, true);
    int colour = 1;
    EXPECT_TRUE(ChooseColor(colour));
    EXPECT_EQ(colour, 0x00FF00);
}
