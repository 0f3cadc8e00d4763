// The drawing tools' stored data: what a new tool takes from the default tables and what each
// kind reads back from its chart INI section, with missing and malformed keys.
#include "core/files.h"
#include "core/ini.h"
#include "shell/globals.h"
#include "tools/TMyAL.h"
#include "tools/TMyELLIOTTWAVE.h"
#include "tools/TMyFIBPRICE.h"
#include "tools/TMyFIBTIME.h"
#include "tools/TMyFibAPP.h"
#include "tools/TMyFibATP.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>

namespace
{
// Covers the two ways a tool gets its data: from the global level tables when it is constructed,
// and from an INI section when Read runs. The fixture writes the INI text to a file in its own
// temporary directory and loads it from there. The tools are built without a chart (nullptr), so
// only their stored fields are checked. The tests overwrite entries of the global tables, so SetUp
// resets them before each one.
struct ToolDataTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<TMemIniFile> ini;
    void SetUp() override { ResetLevelTables(); }
    // The returned reference lasts until the next call, which overwrites the same file and
    // replaces the object.
    TMemIniFile &Ini(const std::string &text)
    {
        const std::string path = dir.path().toStdString() + "/T.INI";
        AtomicWriteFile(path, text);
        ini = std::make_unique<TMemIniFile>(path);
        return *ini;
    }
};

// Rows not listed are zero, so comparing whole arrays also checks the unused tail.
const std::array<float, 15> kPriceRows = {38.2f, 50, 61.8f, 78.6f, 127, 162, 200, 262, 424};
const std::array<float, 15> kProjectionRows = {62, 100, 100.62f, 200, 262, 162, 424};
} // namespace

TEST_F(ToolDataTest, NewToolsTakeTheirKindsDefaultTables)
{
    // Changed before the tool is built: the constructor must copy the table as it stands now.
    FIBprice.level[0] = 23.6f;
    TMyFIBPRICE price(nullptr);
    EXPECT_EQ(price.Levels[0], 23.6f);
    EXPECT_EQ(price.Color, 255);
    EXPECT_EQ(price.Point, 0);
    EXPECT_FALSE(price.Placing || price.FirstPointPending);
    TMyFibATP atp(nullptr);
    EXPECT_EQ(atp.Levels, FIBATP.level);
    EXPECT_EQ(atp.Use, FIBATP.use);
    TMyELLIOTTWAVE wave(nullptr);
    EXPECT_EQ(wave.Color, 0xFFFF);
    EXPECT_EQ(wave.PointCount, 0);
    TMyAL al(nullptr);
    EXPECT_EQ(al.DateA + al.DateB + al.DateC, 0);
}

TEST_F(ToolDataTest, MissingSectionsGiveTheReadersOwnRows)
{
    TMemIniFile &f = Ini("");
    FIBprice.level[0] = 23.6f; // the reader's defaults are not the default tables
    TMyFIBPRICE price(nullptr);
    price.Read(f, "S FP00");
    EXPECT_EQ(price.Levels, kPriceRows);
    // The nine rows with a level are on, the six empty ones off.
    for (size_t k = 0; k < 15; ++k)
        EXPECT_EQ(price.Use[k], k <= 8) << k;
    TMyFibAPP app(nullptr);
    app.Read(f, "S FAPP00");
    EXPECT_EQ(app.Levels, kProjectionRows);
    for (size_t k = 0; k < 15; ++k)
        EXPECT_EQ(app.Use[k], k <= 6) << k;
    TMyFibEXT ext(nullptr);
    ext.Read(f, "S FEXT00");
    EXPECT_EQ(ext.Levels, kProjectionRows);
    // Neither this 99 nor the constructor's colour 7 may survive Read: the colour becomes the
    // fallback passed in, 77, and row 0 becomes 5.
    FIBtime.level[0] = 99;
    TMyFIBTIME time(nullptr, 7, FIBtime.use, FIBtime.level);
    time.Read(f, "S FT00", 77);
    EXPECT_EQ(time.Color, 77);
    EXPECT_EQ(time.Levels, (std::array<int, 15>{5, 8, 13, 21, 34, 55, 89, 144, 233}));
    TMyAL al(nullptr);
    al.Read(f, "S AL00");
    EXPECT_TRUE(al.WarnBoth && al.RegML);
    EXPECT_FALSE(al.WarnHigh || al.WarnLow || al.SchiffML || al.ModSchiff);
    EXPECT_EQ(al.WidthC + al.WidthHL + al.WidthWarn, 3);
}

TEST_F(ToolDataTest, MalformedValuesFallBackPerKey)
{
    TMemIniFile &f = Ini("[T]\r\nFIBTIMEColor=0xFF\r\nUseThisOne0=2\r\nUseThisOne1=word\r\n"
                         "UseThisOne10=word\r\nUseThisValue0=5.5\r\nUseThisOne9=1\r\n"
                         "[P]\r\nUseThisValue0=38.25\r\nUseFibPricePoint=1.5\r\n"
                         "FIBPRICEX1=abc\r\nFIBPRICEY1=4000.5\r\n"
                         "[A]\r\nFibAPPPoint=2.9\r\n[B]\r\nFibATPPoint=-1.5\r\n"
                         "[C]\r\nFibEXTPoint=1e30\r\n"
                         "[W]\r\nElliottWaveX0=44000\r\nElliottWaveY0=12.5\r\n"
                         "[L]\r\nAndrewsLinesA Value=1234.5abc\r\nAndrewsLinesB Value=abc\r\n"
                         "AndrewsLines WC=x\r\n");
    TMyFIBTIME time(nullptr, 1, FIBtime.use, FIBtime.level);
    time.Read(f, "T", 1);
    // Constructor and fallback colour are both 1, so 255 can only come from the hexadecimal key.
    EXPECT_EQ(time.Color, 255);
    EXPECT_TRUE(time.Use[0]);     // any non-zero integer
    EXPECT_TRUE(time.Use[1]);     // a word gives the row's default ...
    EXPECT_FALSE(time.Use[10]);   // ... whichever it is
    EXPECT_EQ(time.Levels[0], 5); // time levels are whole bars
    EXPECT_TRUE(time.Use[9]);
    // Switching a row on does not give it a level: without a value key, row 9 keeps 0.
    EXPECT_EQ(time.Levels[9], 0);

    TMyFIBPRICE price(nullptr);
    price.Read(f, "P");
    // The default here is 38.2, so 38.25 shows that the key was read.
    EXPECT_EQ(price.Levels[0], 38.25f);
    EXPECT_EQ(price.Point, 0); // an integer key holding a float
    EXPECT_EQ(price.X1, 0);
    EXPECT_EQ(price.Y1, 4000.5);

    TMyFibAPP app(nullptr);
    app.Read(f, "A");
    // Here a fraction is cut toward zero, 2.9 to 2 and -1.5 to -1, while the price tool's 1.5
    // above gives 0.
    EXPECT_EQ(app.Point, 2);
    TMyFibATP atp(nullptr);
    atp.Read(f, "B");
    EXPECT_EQ(atp.Point, -1);
    TMyFibEXT ext(nullptr);
    ext.Read(f, "C");
    EXPECT_EQ(ext.Point, INT_MAX); // far out of range: held at the largest count

    TMyELLIOTTWAVE wave(nullptr);
    wave.Read(f, "W");
    EXPECT_EQ(wave.PointCount, 0); // its beginning only: no segment yet
    EXPECT_EQ(wave.X[0], 44000);
    EXPECT_EQ(wave.Y[0], 12.5);
    EXPECT_EQ(wave.X[5], 0);

    TMyAL al(nullptr);
    al.Read(f, "L");
    // A leading number counts despite trailing text; with no leading number the price is 0.
    EXPECT_EQ(al.PriceA, 1234.5);
    EXPECT_EQ(al.PriceB, 0);
    // The fallback for a width is 1, not 0.
    EXPECT_EQ(al.WidthC, 1);
}
