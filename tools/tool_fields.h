#pragma once
// The stored fields of a drawing tool are listed once, by the tool's static `Fields(tool, f)`,
// and three
// visitors walk that list: one reads a chart INI section, one writes it (the list's order is the
// order of the keys in the file), one compares two tools. A reader takes the field's present
// value as its default, so a tool reads back what its constructor gave it when a key is missing.
#include "chart/stored_numbers.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "tools/tool_ini.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tool_fields
{

// Level rows k = 0 to 14: "UseThisOne<k>" (bool) and "UseThisValue<k>", with the reader's own
// defaults for a section without row keys.
template <class Level> struct RowDefaults {
    const std::array<bool, 15> &use;
    const std::array<Level, 15> &levels;
};

class Reader
{
  public:
    Reader(TCustomIniFile &ini, const std::string &section) : ini_(ini), section_(section) {}
    // Whether every point the section stores can stand. A tool with a point that no bar could
    // carry (a price or date of 1e400, a date of 99999999) is left out whole: drawn from the
    // key's default it would stand at price 0 or at no bar, unseen, and be written back so.
    bool Usable() const { return usable_; }

    // Prices and dates: a missing key, or a value that is no number, keeps the default.
    void Float(const std::string &key, double &v) { Point(key, v, chart::StoredKind::Price); }
    // A date: also within the calendar the program's dates cover.
    void Date(const std::string &key, double &v) { Point(key, v, chart::StoredKind::Date); }
    void Integer(const std::string &key, std::int32_t &v)
    {
        v = ini_.ReadInteger(section_, key, v);
    }
    void Bool(const std::string &key, bool &v) { v = ini_.ReadBool(section_, key, v); }
    // An integer stored as float text, truncated toward zero.
    void TruncatedFloat(const std::string &key, std::int32_t &v)
    {
        v = tool_ini::ReadTruncated(ini_, section_, key);
    }
    // A date or price stored as "%g" text, read with the C library's text-to-number rule.
    void Text(const std::string &key, double &v) { TextPoint(key, v, chart::StoredKind::Price); }
    void DateText(const std::string &key, double &v) { TextPoint(key, v, chart::StoredKind::Date); }
    void Rows(std::array<bool, 15> &use, std::array<std::int32_t, 15> &levels,
              RowDefaults<std::int32_t>)
    {
        tool_ini::ReadRows(ini_, section_, use, levels);
    }
    void Rows(std::array<bool, 15> &use, std::array<float, 15> &levels, RowDefaults<float> d)
    {
        tool_ini::ReadRows(ini_, section_, use, levels, d.use, d.levels);
    }

  private:
    void Point(const std::string &key, double &v, chart::StoredKind kind)
    {
        if (!ini_.ValueExists(section_, key))
            return;
        const std::string text = ini_.ReadString(section_, key, "");
        const double read = StrToFloatDef(text, std::numeric_limits<double>::quiet_NaN());
        if (!std::isnan(read)) {
            if (chart::UsableStored(kind, read))
                v = read;
            else
                usable_ = false;
        } else if (std::isnan(TextToDoubleOrNaN(text))) {
            // "inf", "nan" or a number beyond a double's range.
            usable_ = false;
        }
    }
    void TextPoint(const std::string &key, double &v, chart::StoredKind kind)
    {
        const double read = TextToDoubleOrNaN(ini_.ReadString(section_, key, "0"));
        if (chart::UsableStored(kind, read))
            v = read;
        else {
            v = 0;
            usable_ = false;
        }
    }

    TCustomIniFile &ini_;
    const std::string &section_;
    bool usable_ = true;
};

class Writer
{
  public:
    Writer(TCustomIniFile &ini, const std::string &section) : ini_(ini), section_(section) {}
    void Float(const std::string &key, double v) { ini_.WriteFloat(section_, key, v); }
    void Date(const std::string &key, double v) { Float(key, v); }
    void Integer(const std::string &key, std::int32_t v) { ini_.WriteInteger(section_, key, v); }
    void Bool(const std::string &key, bool v) { ini_.WriteBool(section_, key, v); }
    void TruncatedFloat(const std::string &key, std::int32_t v)
    {
        ini_.WriteFloat(section_, key, static_cast<double>(v));
    }
    void Text(const std::string &key, double v)
    {
        ini_.WriteString(section_, key, Format("%g", v));
    }
    void DateText(const std::string &key, double v) { Text(key, v); }
    void Rows(const std::array<bool, 15> &use, const std::array<std::int32_t, 15> &levels,
              RowDefaults<std::int32_t>)
    {
        tool_ini::WriteRows(ini_, section_, use, levels);
    }
    void Rows(const std::array<bool, 15> &use, const std::array<float, 15> &levels,
              RowDefaults<float>)
    {
        tool_ini::WriteRows(ini_, section_, use, levels);
    }

  private:
    TCustomIniFile &ini_;
    const std::string &section_;
};

// Collects the fields of one tool, so that two tools of a kind can be compared field by field.
class Collector
{
  public:
    std::string text;
    void Float(const std::string &key, double v) { Add(key, Format("%g", v)); }
    void Date(const std::string &key, double v) { Float(key, v); }
    void Integer(const std::string &key, std::int32_t v) { Add(key, IntToStr(v)); }
    void Bool(const std::string &key, bool v) { Add(key, v ? "1" : "0"); }
    void TruncatedFloat(const std::string &key, std::int32_t v) { Integer(key, v); }
    void Text(const std::string &key, double v) { Float(key, v); }
    void DateText(const std::string &key, double v) { Float(key, v); }
    template <class Level, class D>
    void Rows(const std::array<bool, 15> &use, const std::array<Level, 15> &levels, D)
    {
        for (size_t k = 0; k < 15; ++k)
            Add("row" + std::to_string(k),
                (use[k] ? "1," : "0,") + Format("%g", static_cast<double>(levels[k])));
    }

  private:
    void Add(const std::string &key, const std::string &value)
    {
        text += key;
        text += '=';
        text += value;
        text += '\n';
    }
};

// Collects every date a tool stores, whatever its state (a point not yet placed gives 0).
class DateCollector
{
  public:
    explicit DateCollector(std::vector<double> &out) : out_(out) {}
    void Float(const std::string &, double) {}
    void Date(const std::string &, double v) { out_.push_back(v); }
    void Integer(const std::string &, std::int32_t) {}
    void Bool(const std::string &, bool) {}
    void TruncatedFloat(const std::string &, std::int32_t) {}
    void Text(const std::string &, double) {}
    void DateText(const std::string &, double v) { out_.push_back(v); }
    template <class Level, class D>
    void Rows(const std::array<bool, 15> &, const std::array<Level, 15> &, D)
    {
    }

  private:
    std::vector<double> &out_;
};

// Collects every point a tool stores as its date and price: each date field with the price
// field that follows it.
class PointCollector
{
  public:
    explicit PointCollector(std::vector<std::pair<double, double>> &out) : out_(out) {}
    void Float(const std::string &, double v)
    {
        if (dated_)
            out_.emplace_back(date_, v);
        dated_ = false;
    }
    void Date(const std::string &, double v)
    {
        date_ = v;
        dated_ = true;
    }
    void Integer(const std::string &, std::int32_t) { dated_ = false; }
    void Bool(const std::string &, bool) { dated_ = false; }
    void TruncatedFloat(const std::string &, std::int32_t) { dated_ = false; }
    void Text(const std::string &key, double v) { Float(key, v); }
    void DateText(const std::string &key, double v) { Date(key, v); }
    template <class Level, class D>
    void Rows(const std::array<bool, 15> &, const std::array<Level, 15> &, D)
    {
        dated_ = false;
    }

  private:
    std::vector<std::pair<double, double>> &out_;
    double date_ = 0;
    bool dated_ = false;
};

template <class Tool>
void StoredPoints(const Tool &tool, std::vector<std::pair<double, double>> &out)
{
    PointCollector collector(out);
    Tool::Fields(tool, collector);
}

template <class Tool> void StoredDates(const Tool &tool, std::vector<double> &out)
{
    DateCollector collector(out);
    Tool::Fields(tool, collector);
}

// False when a stored point of the tool cannot stand (the tool is then left out).
template <class Tool> bool Read(Tool &tool, TCustomIniFile &ini, const std::string &section)
{
    Reader reader(ini, section);
    Tool::Fields(tool, reader);
    return reader.Usable();
}

template <class Tool> void Write(const Tool &tool, TCustomIniFile &ini, const std::string &section)
{
    Writer writer(ini, section);
    Tool::Fields(tool, writer);
}

template <class Tool> std::string Describe(const Tool &tool)
{
    Collector collector;
    Tool::Fields(tool, collector);
    return collector.text;
}

template <class Tool> bool Equal(const Tool &a, const Tool &b)
{
    return Describe(a) == Describe(b);
}

} // namespace tool_fields
