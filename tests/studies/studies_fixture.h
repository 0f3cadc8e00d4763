/*
 * A test fills Fake().bars, optionally writes INI keys, and then calls Open(), so the bars must be
 * laid down before the chart opens. SetUp points the reader table at the fake functions, which all
 * work on the one FakeBars object: opening rewinds it and each read hands out one bar. TearDown
 * removes the chart windows, then the form, then the table entries.
 */
#pragma once
// A main window in a temporary program folder with a fake reader behind its entry table, so a
// chart window opens on bars that each test lays down; message boxes are collected by the hook.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/datetime.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "core/stringlist.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "studies/study_common.h"
#include "tests/support/program_test.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace studies_test
{

inline ReaderBar MakeBar(int ymd, float o, float h, float l, float c)
{
    ReaderBar b;
    std::memset(&b, 0, sizeof b);
    // The date is packed as yyyymmdd: 20040105 gives year 2004, month 200401 % 100 = 1 and day 5.
    b.year = ymd / 10000;
    b.month = ymd / 100 % 100;
    b.day = ymd % 100;
    b.date = ymd;
    b.open = o;
    b.high = h;
    b.low = l;
    b.close = c;
    b.volume = 100;
    return b;
}

// Every calendar day from 2004-01-01 on (the chart keeps weekends), close = first + i.
inline std::vector<ReaderBar> RisingDays(int n, float first = 1)
{
    std::vector<ReaderBar> bars;
    for (int i = 0; i < n; ++i) {
        // Adding i to the date value steps over month ends, so i = 31 is 2004-02-01.
        const TDateTime d = EncodeDate(2004, 1, 1) + i;
        const float c = first + static_cast<float>(i);
        // The loader passes over a bar whose low is not above 0, so the first bar's low stays
        // just above it.
        bars.push_back(MakeBar(DateToYmd(d), c - 0.5f, c + 1, std::max(c - 1, 0.25f), c));
    }
    return bars;
}

struct FakeBars {
    std::vector<ReaderBar> bars;
    size_t next = 0;
};
inline FakeBars &Fake()
{
    // The reader entries are plain functions without a context argument, so they reach the bars
    // through this shared static.
    static FakeBars f;
    return f;
}
inline int FakeOpen(const char *, int)
{
    Fake().next = 0;
    return 1;
}
inline int FakeRead(ReaderBar *bar)
{
    // At the end 0 is returned and *bar is left untouched; next stays put, so further reads also
    // return 0 until the next open.
    if (Fake().next >= Fake().bars.size())
        return 0;
    *bar = Fake().bars[Fake().next++];
    return 1;
}
inline void FakeClose() {}
inline const char *FakeName(int)
{
    return "Test Item   ";
}

inline const std::string kItem = "Test Item            TI";

struct StudiesTest : ::testing::Test {
    QTemporaryDir dir;
    std::vector<MessageBoxRequest> boxes;
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        PrepareProgram(dir.path().toStdString() + "/");
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r);
            return IDOK;
        });
        DataType = 1;
        DataFolder = dir.path().toStdString();
        MaxP = 500;
        MaxS = 0;
        // The static outlives a test, so bars left by the previous one are dropped here.
        Fake() = FakeBars{};
        ReaderTable = TReaderTable{};
        ReaderTable.OpenComm = FakeOpen;
        ReaderTable.ReadComm = FakeRead;
        ReaderTable.CloseComm = FakeClose;
        ReaderTable.GetName = FakeName;
        form = std::make_unique<TMainForm>();
        form->ItemList = std::make_unique<TStringList>();
        form->ItemList->Add(kItem);
        // With weekends kept, bar i is day i: 2004-01-05 is bar 4.
        form->Menu("Weekends1")->SetChecked(true);
    }
    void TearDown() override
    {
        SetModalDialogHook(nullptr);
        // The chart windows were opened on the form, so they are deleted while it still exists.
        for (QMdiSubWindow *w : form->MDIChildren())
            delete w;
        form.reset();
        ReaderTable = TReaderTable{};
        ReleaseProgram();
    }
    TMDIChild *Open()
    {
        TMDIChild *c = TMDIChild::Open(*form, kItem);
        EXPECT_NE(c, nullptr);
        // FormShow is called by hand only if opening has not already created Bars. A failed open
        // returns null, since EXPECT_NE does not stop the test.
        if (c != nullptr && !c->Bars)
            c->FormShow(c);
        return c;
    }
    std::string SettingsPath() const { return studies::SettingsIniPath(); }
    void Settings(const std::string &section, const std::string &key, const std::string &value)
    {
        TIniFile(SettingsPath()).WriteString(section, key, value);
    }
    std::string SettingsValue(const std::string &section, const std::string &key)
    {
        // The default marks a missing key, as distinct from one stored empty.
        return TIniFile(SettingsPath()).ReadString(section, key, "<none>");
    }
    // A study already calculated picks the new value up at its next Calculate.
    void ChartKey(TMDIChild *c, const std::string &key, const std::string &value)
    {
        TIniFile(studies::ChartIniPath(*c)).WriteString(c->IniSection, key, value);
    }
    std::string ChartValue(TMDIChild *c, const std::string &key)
    {
        return TIniFile(studies::ChartIniPath(*c)).ReadString(c->IniSection, key, "<none>");
    }
};

} // namespace studies_test
