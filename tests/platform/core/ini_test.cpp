#include "core/error.h"
#include "core/files.h"
#include "core/ini.h"

#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string Slurp(const std::string &path)
{
    std::string s;
    ReadWholeFile(path, s);
    return s;
}

struct IniFileTest : ::testing::Test {
    QTemporaryDir dir;
    std::string Path(const char *name) { return dir.path().toStdString() + "/" + name; }
    void Write(const char *name, const std::string &text) { AtomicWriteFile(Path(name), text); }
};
} // namespace

TEST_F(IniFileTest, ReadsFollowProfileRules)
{
    std::string longValue(3000, 'x');
    Write("a.ini", "[Params]\r\n"
                   "Dec=42\r\nNeg=-7\r\nHex=0x1F\r\nHexUpper=0XFF\r\nDollar=$10\r\n"
                   "Bad=12abc\r\nEmpty=\r\nSpaced =  15  \r\nBig=99999999999\r\n"
                   "Flt=38.2\r\nFltBad=3,5\r\nFltExp=1.5E-7\r\nBoolTwo=2\r\nBoolZero=0\r\n"
                   "Long=" +
                       longValue +
                       "\r\n"
                       "[colors]\nKRDColor=255\n");
    TIniFile ini(Path("a.ini"));
    struct Case {
        const char *section, *key;
        int fallback, expected;
    } ints[] = {
        {"Params", "Dec", 0, 42},       {"Params", "Neg", 0, -7},    {"Params", "Hex", 0, 31},
        {"Params", "HexUpper", 0, 255}, {"Params", "Dollar", 0, 16}, {"Params", "Bad", 5, 5},
        {"Params", "Empty", 9, 9},      {"Params", "Spaced", 0, 15}, {"Params", "Big", 3, 3},
        {"Params", "Missing", -1, -1},  {"PARAMS", "dec", 0, 42},    {"COLORS", "krdcolor", 0, 255},
        {"NoSuch", "Dec", 11, 11},
    };
    for (const auto &c : ints)
        EXPECT_EQ(ini.ReadInteger(c.section, c.key, c.fallback), c.expected)
            << c.section << "/" << c.key;
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Params", "Flt", 0), 38.2);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Params", "FltBad", 1.25), 1.25);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Params", "FltExp", 0), 1.5e-7);
    EXPECT_TRUE(ini.ReadBool("Params", "BoolTwo", false));
    EXPECT_FALSE(ini.ReadBool("Params", "BoolZero", true));
    EXPECT_TRUE(ini.ReadBool("Params", "Missing", true));
    EXPECT_EQ(ini.ReadString("Params", "Long", "").size(), 2047u);
    EXPECT_EQ(ini.ReadString("Params", "Missing", "two  "), "two  ");
}

TEST_F(IniFileTest, WritesUseProgramEncodings)
{
    TIniFile ini(Path("b.ini"));
    ini.WriteFloat("FIBprice", "VAL00", 38.2f);
    ini.WriteFloat("FIBprice", "VAL01", 50.0f);
    ini.WriteFloat("FIBprice", "VAL02", 1e-7);
    ini.WriteInteger("Params", "ChartUpBarColor", 0xFFFF);
    ini.WriteBool("Params", "Hollow", true);
    ini.WriteBool("Params", "GridLines", false);
    ini.WriteString("Params", "TC2000Lists", "  ");
    EXPECT_EQ(Slurp(Path("b.ini")), "[FIBprice]\r\nVAL00=38.2000007629395\r\nVAL01=50\r\n"
                                    "VAL02=1E-7\r\n\r\n"
                                    "[Params]\r\nChartUpBarColor=65535\r\nHollow=1\r\n"
                                    "GridLines=0\r\nTC2000Lists=  \r\n\r\n");
}

TEST_F(IniFileTest, MemIniKeepsPlacesAndAppendsNewSectionsLast)
{
    Write("c.ini", "[SP]\r\nFIBTIME2COUNT=3\r\nOther=1\r\n[SP 2FT00]\r\nA=1\r\n[Tail]\r\nT=1\r\n");
    TMemIniFile ini(Path("c.ini"));
    ini.EraseSection("SP 2FT00");
    ini.WriteInteger("SP", "FIBTIME2COUNT", 1);
    ini.WriteInteger("SP", "NewKey", 5);
    ini.WriteInteger("sp 2ft00", "A", 2);
    ini.UpdateFile();
    EXPECT_EQ(Slurp(Path("c.ini")), "[SP]\r\nFIBTIME2COUNT=1\r\nOther=1\r\nNewKey=5\r\n\r\n"
                                    "[Tail]\r\nT=1\r\n\r\n[sp 2ft00]\r\nA=2\r\n\r\n");
}

TEST_F(IniFileTest, TwoObjectsOnOneFileSeeEachOthersWrites)
{
    // The settings INI and the update INI of the default portfolio are one file under two
    // spellings of its name.
    TIniFile a(Path("ZV175.ini"));
    a.WriteInteger("Params", "DataType", 3);
    TIniFile b(Path("ZV175.INI"));
    EXPECT_EQ(b.FileName(), a.FileName());
    EXPECT_EQ(b.ReadInteger("Params", "DataType", -1), 3);
    b.WriteInteger("CkUpdate", "CkUpdateDate", 46000);
    a.WriteBool("Params", "ExitOK", true);
    TIniFile c(Path("zv175.ini"));
    EXPECT_EQ(c.ReadInteger("CkUpdate", "CkUpdateDate", 0), 46000);
    EXPECT_EQ(c.ReadInteger("Params", "DataType", 0), 3);
    EXPECT_TRUE(c.ReadBool("Params", "ExitOK", false));
}

TEST_F(IniFileTest, FailedWriteLeavesOldFileWhole)
{
    Write("d.ini", "[Params]\r\nMaxP=135\r\n");
    const std::string before = Slurp(Path("d.ini"));
    {
        TMemIniFile mem(Path("d.ini"));
        mem.WriteInteger("Params", "MaxP", 200);
        mem.WriteString("Big", "Key", std::string(500, 'z'));
        SetAtomicWriteFailureForTesting(10);
        EXPECT_THROW(mem.UpdateFile(), Exception);
        SetAtomicWriteFailureForTesting(-1);
    }
    EXPECT_EQ(Slurp(Path("d.ini")), before);
    {
        TIniFile ini(Path("d.ini"));
        SetAtomicWriteFailureForTesting(3);
        EXPECT_THROW(ini.WriteInteger("Params", "MaxS", 20), Exception);
        SetAtomicWriteFailureForTesting(-1);
        // The object goes back to what is on disk, not to its failed image.
        EXPECT_EQ(ini.ReadInteger("Params", "MaxS", -1), -1);
    }
    EXPECT_EQ(Slurp(Path("d.ini")), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary left behind
}

TEST_F(IniFileTest, CommentsAndDuplicatesSurviveAWrite)
{
    Write("e.ini", "; user note\r\n[A]\r\nx=1\r\n;keep me\r\n[a]\r\nx=2\r\n");
    TIniFile ini(Path("e.ini"));
    EXPECT_EQ(ini.ReadInteger("A", "x", 0), 1); // the first of two same-named sections
    ini.WriteInteger("A", "y", 3);
    EXPECT_EQ(Slurp(Path("e.ini")), "; user note\r\n\r\n[A]\r\nx=1\r\ny=3\r\n;keep me\r\n\r\n"
                                    "[a]\r\nx=2\r\n\r\n");
}

TEST_F(IniFileTest, EveryLineEndAndAByteOrderMarkReadAlike)
{
    // A file saved by another editor: the first write must keep every key it holds.
    struct Case {
        const char *what, *bom, *eol;
    } cases[] = {
        {"CR LF", "", "\r\n"},
        {"LF", "", "\n"},
        {"CR", "", "\r"},
        {"BOM CR LF", "\xEF\xBB\xBF", "\r\n"},
        {"BOM CR", "\xEF\xBB\xBF", "\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string e = c.eol;
        Write("s.ini", c.bom + ("[Params]" + e + "ExitOK=0" + e + "MaxP=200" + e + e + "[COLORS]" +
                                e + "KRDColor=7" + e));
        TIniFile ini(Path("s.ini"));
        EXPECT_FALSE(ini.ReadBool("Params", "ExitOK", true));
        EXPECT_EQ(ini.ReadInteger("Params", "MaxP", 135), 200);
        EXPECT_EQ(ini.ReadInteger("COLORS", "KRDColor", 255), 7);
        ini.WriteBool("Params", "ExitOK", true);
        EXPECT_EQ(Slurp(Path("s.ini")),
                  "[Params]\r\nExitOK=1\r\nMaxP=200\r\n\r\n[COLORS]\r\nKRDColor=7\r\n\r\n");
    }
    // Line ends mixed in one file.
    Write("m.ini", "[A]\rx=1\r\ny=2\nz=3\n");
    TIniFile mixed(Path("m.ini"));
    EXPECT_EQ(mixed.ReadSection("A"), (std::vector<std::string>{"x", "y", "z"}));
}

TEST_F(IniFileTest, TextAfterASectionHeaderStaysAndTheNextKeyReads)
{
    Write("h.ini", "[A] ; note\r\nx=1\r\n[B]y=2\rz=3\r\n");
    TIniFile ini(Path("h.ini"));
    EXPECT_EQ(ini.ReadInteger("A", "x", 0), 1);
    EXPECT_EQ(ini.ReadInteger("B", "y", -1), -1); // not a key: it stands on the header line
    EXPECT_EQ(ini.ReadInteger("B", "z", 0), 3);
    ini.WriteInteger("A", "w", 4);
    EXPECT_EQ(Slurp(Path("h.ini")), "[A] ; note\r\nx=1\r\nw=4\r\n\r\n[B]y=2\r\nz=3\r\n\r\n");
}

TEST(IniDocumentTest, ANamelessSectionKeepsItsHeaderOrItsPlaceThroughEveryWrite)
{
    // Written once and read back, each text writes the same file again: a "[]" header is kept,
    // keys before any header stay before any header.
    struct Case {
        const char *text, *written;
    } cases[] = {
        {"[", "[]\r\n\r\n"},
        {"[]\r\n[]\r\nk=v\r\n", "[]\r\n\r\n[]\r\nk=v\r\n\r\n"},
        {"k=v\r\n[]\r\nx=y\r\n", "k=v\r\n\r\n[]\r\nx=y\r\n\r\n"},
        {"k=v\r\n[A]\r\nx=y\r\n", "k=v\r\n\r\n[A]\r\nx=y\r\n\r\n"},
    };
    for (const Case &c : cases) {
        IniDocument doc;
        doc.Parse(c.text);
        const std::string written = doc.Serialize();
        EXPECT_EQ(written, c.written) << c.text;
        IniDocument reread;
        reread.Parse(written);
        EXPECT_EQ(reread.Serialize(), written) << c.text;
        std::string value;
        EXPECT_EQ(reread.ReadValue("", "k", value), doc.ReadValue("", "k", value)) << c.text;
    }
}

TEST_F(IniFileTest, LookupsFollowEveryChangeOfTheFile)
{
    Write("i.ini", "[T]\r\na=1\r\nB=2\r\nb=3\r\n; tail\r\n[U]\r\nu=1\r\n[t]\r\nc=4\r\n");
    TMemIniFile ini(Path("i.ini"));
    EXPECT_EQ(ini.ReadInteger("t", "b", 0), 2); // the first of two same-named keys
    ini.DeleteKey("T", "b");                    // deletes both
    EXPECT_FALSE(ini.ValueExists("T", "B"));
    ini.WriteInteger("T", "d", 5); // after the last key left, before the comment
    ini.EraseSection("t");         // both sections named T
    EXPECT_FALSE(ini.SectionExists("T"));
    ini.WriteInteger("T", "e", 6); // a new section goes last
    ini.WriteInteger("U", "v", 2);
    ini.UpdateFile();
    EXPECT_EQ(Slurp(Path("i.ini")), "[U]\r\nu=1\r\nv=2\r\n\r\n[T]\r\ne=6\r\n\r\n");

    Write("j.ini", "[T]\r\na=1\r\nb=2\r\n; tail\r\n");
    TMemIniFile j(Path("j.ini"));
    j.DeleteKey("T", "b");
    j.WriteInteger("T", "c", 3);
    j.DeleteKey("T", "a");
    j.DeleteKey("T", "c");
    j.WriteInteger("T", "d", 4); // no key left: after the comment
    j.UpdateFile();
    EXPECT_EQ(Slurp(Path("j.ini")), "[T]\r\n; tail\r\nd=4\r\n\r\n");
}

// A file that stands under the name but cannot be read reads as empty and is never written
// over: neither object's write goes through, whatever the write is, and the file stays as it
// was. A link to nothing is no such file: the write makes the file it leads to.
TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverWrittenOver)
{
    namespace fs = std::filesystem;
    const std::string kept = "[Gold]\r\nMACD=1\r\nRSI=1\r\n";
    struct Case {
        const char *name;
        std::function<void(const std::string &)> make;
    } cases[] = {
        {"no right to read it",
         [&](const std::string &p) {
             AtomicWriteFile(p, kept);
             SetFileOpenFailureForTesting(
                 [p](const std::string &opened) { return opened == p ? EACCES : 0; });
         }},
        {"pipe", [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const std::string &p) { fs::create_directory(p); }},
        {"link in a loop",
         [](const std::string &p) { fs::create_symlink(fs::path(p).filename(), p); }},
        {"no text", [](const std::string &p) { AtomicWriteFile(p, "\x01\x02\x03\r\n\x04\r\n"); }},
    };
    alarm(60); // a read that waits fails the test
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("GC.INI");
        c.make(path);
        auto state = [&] {
            struct stat st {
            };
            std::string bytes;
            if (::lstat(path.c_str(), &st) != 0)
                return std::string("gone");
            if (S_ISREG(st.st_mode))
                ReadWholeFile(path, bytes);
            return std::to_string(st.st_mode) + ":" + std::to_string(st.st_ino) + ":" + bytes;
        };
        const std::string before = state();
        {
            TMemIniFile image(path);
            EXPECT_FALSE(image.Unreadable().empty());
            EXPECT_FALSE(image.SectionExists("Gold"));
            image.WriteString("Gold FormState", "Left", "10");
            try {
                image.UpdateFile();
                ADD_FAILURE() << "written over";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), "Unable to read " + path);
            }
        }
        {
            TIniFile ini(path);
            EXPECT_EQ(ini.ReadInteger("Gold", "MACD", 0), 0);
            EXPECT_FALSE(ini.Unreadable().empty());
            EXPECT_THROW(ini.WriteInteger("Gold FormState", "Left", 10), Exception);
            EXPECT_THROW(ini.EraseSection("Gold"), Exception);
            EXPECT_THROW(ini.DeleteKey("Gold", "MACD"), Exception);
        }
        EXPECT_EQ(state(), before);
        SetFileOpenFailureForTesting({});
        fs::remove_all(path);
    }
    alarm(0);
    // A link to nothing: the write makes its file and the link stays.
    fs::create_directory(Path("drive"));
    fs::create_symlink("drive/SP.INI", Path("SP.INI"));
    {
        TMemIniFile image(Path("SP.INI"));
        EXPECT_TRUE(image.Unreadable().empty());
        image.WriteInteger("SP", "MACD", 1);
        image.UpdateFile();
        TIniFile ini(Path("SP.INI"));
        ini.WriteInteger("SP", "RSI", 1);
    }
    EXPECT_TRUE(fs::is_symlink(Path("SP.INI")));
    EXPECT_EQ(Slurp(Path("drive/SP.INI")), "[SP]\r\nMACD=1\r\nRSI=1\r\n\r\n");
}

// A damaged file reads as far as it is whole; its first write keeps the copy as found beside
// it, so nothing of it is lost, and replaces it with the whole part and the change.
TEST_F(IniFileTest, ADamagedFileReadsAsFarAsItIsWhole)
{
    std::vector<std::string> told;
    SetDamagedFileReporter([&](const std::string &m) { told.push_back(m); });
    const std::string damaged =
        std::string("[Params]\r\nMaxP=200\r\nbad\0line\r\n[Children]\r\nCount=2\r\nIte", 54);
    Write("ZV175.INI", damaged);
    {
        TIniFile ini(Path("ZV175.INI"));
        EXPECT_EQ(ini.ReadInteger("Params", "MaxP", 135), 200);
        EXPECT_EQ(ini.ReadInteger("Children", "Count", 0), 2);
        EXPECT_FALSE(ini.ValueExists("Children", "Item0"));
        EXPECT_TRUE(ini.Unreadable().empty());
        TMemIniFile image(Path("ZV175.INI"));
        image.WriteBool("Params", "ExitOK", false);
        image.UpdateFile();
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("The file " + Path("ZV175.INI") +
                           " is damaged: line 3 holds a byte that no text holds; its last line "
                           "(line 6) is cut short."),
              std::string::npos);
    EXPECT_EQ(Slurp(Path("ZV175.INI.bad")), damaged);
    EXPECT_EQ(Slurp(Path("ZV175.INI")),
              "[Params]\r\nMaxP=200\r\nExitOK=0\r\n\r\n[Children]\r\nCount=2\r\n\r\n");
    SetDamagedFileReporter({});
}
