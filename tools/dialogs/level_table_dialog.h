#pragma once
// The level-table dialog of the Fibonacci drawing tools: one tool's colour and its 15 rows
// (use flag and level), the kind's default colour, "Set Default" for the kind's default table,
// and "Remove". Every kind of the family is the same dialog with its own names: the kind's
// list on the chart, its caption, its settings sections and default table, and whether levels
// are percent (shown as ratios) or whole bars.
#include "shell/tool_settings.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class TMDIChild;

namespace tools
{

// The fields of the tool a dialog edits (null when the slot holds no tool).
struct LevelToolFields {
    std::int32_t *color = nullptr;
    std::array<bool, 15> *use = nullptr;
    std::array<float, 15> *percent = nullptr;     // percent levels, or
    std::array<std::int32_t, 15> *bars = nullptr; // whole-bar levels
};

struct LevelTableKind {
    std::string caption;
    std::string colorSection; // settings INI section of the kind's default colour
    std::int32_t DrawingToolSettings::*defaultColor = nullptr;
    std::string levelSection; // settings INI section of the kind's default table
    PriceLevelTable *percentDefaults = nullptr;
    TimeLevelTable *barDefaults = nullptr;
    // The tool in the list's current slot, and its removal (the slot stays, empty).
    std::function<LevelToolFields(TMDIChild &)> tool;
    std::function<void(TMDIChild &)> remove;
};

class TfrmLevelTable : public QDialog
{
  public:
    TfrmLevelTable(TMDIChild &chart, LevelTableKind kind, QWidget *parent = nullptr);

    void Button1Click(); // OK
    void Button2Click(); // Remove
    void Button3Click(); // Cancel
    void Button4Click(); // Set Default
    void Panel2Click();  // the tool's colour
    void Panel3Click();  // the kind's default colour
    void Edit1Change(QLineEdit *edit);

    std::int32_t LineColor = 0;
    std::int32_t DefaultColor = 0;

  protected:
    QPushButton *Button1, *Button2, *Button3, *Button4;
    QFrame *Panel1, *Panel2, *Panel3;
    std::array<QCheckBox *, 15> CheckBoxes{};
    std::array<QLineEdit *, 15> Edits{};

  private:
    // Every row's level read from its field; false (with a message naming the first bad row)
    // when one is not a number, so that nothing is applied.
    bool ReadRows(std::array<double, 15> &levels);
    void Apply(const std::array<double, 15> &levels);

    TMDIChild &chart_;
    LevelTableKind kind_;
};

// The dialogs of the price kinds.
class TfrmFibPriceSetup : public TfrmLevelTable
{
  public:
    explicit TfrmFibPriceSetup(TMDIChild &chart, QWidget *parent = nullptr);
};
class TfrmFibPriceExtSetup : public TfrmLevelTable
{
  public:
    explicit TfrmFibPriceExtSetup(TMDIChild &chart, QWidget *parent = nullptr);
};
class TfrmFibAPPSetup : public TfrmLevelTable
{
  public:
    explicit TfrmFibAPPSetup(TMDIChild &chart, QWidget *parent = nullptr);
};

// The dialogs of the three Fibonacci time families: whole-bar levels.
class TfrmFibTimeSetup : public TfrmLevelTable
{
  public:
    explicit TfrmFibTimeSetup(TMDIChild &chart, QWidget *parent = nullptr);
};
class TfrmFibTime2Setup : public TfrmLevelTable
{
  public:
    explicit TfrmFibTime2Setup(TMDIChild &chart, QWidget *parent = nullptr);
};
class TfrmFibTime3Setup : public TfrmLevelTable
{
  public:
    explicit TfrmFibTime3Setup(TMDIChild &chart, QWidget *parent = nullptr);
};
// The dialogs of the alternate time projection and the time extension: percent levels.
class TfrmFibATPSetup : public TfrmLevelTable
{
  public:
    explicit TfrmFibATPSetup(TMDIChild &chart, QWidget *parent = nullptr);
};
class TfrmFibEXTSetup : public TfrmLevelTable
{
  public:
    explicit TfrmFibEXTSetup(TMDIChild &chart, QWidget *parent = nullptr);
};

// Runs a kind's dialog modally on the chart's current tool of the kind.
template <class Dialog> void OpenLevelTableDialog(TMDIChild &chart);

} // namespace tools
