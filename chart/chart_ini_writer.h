#pragma once
// Writing a chart's own section of its chart INI files: the keys of the period-free file
// (pass 1) and of the per-period file (pass 2) in their fixed order, the drawing-tool lists,
// trend lines, notes and what-if values. The writers only fill an INI image; the save decides
// when it reaches the disk.
#include "core/ini.h"
#include "core/numfmt.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMDIChild;

namespace chart_ini
{

// Writes the tool list whose count key is `countKey` (see chart/kinds.h) into `ini` under the
// chart section `section`: the sections the file holds for the list are erased, the tools that
// exist are written renumbered from 00 in slot order with removed (empty) slots passed over,
// and the count key gets the number written, which the list's count takes too. A row without
// the entries a stored list needs (slotCount, present or stored, writeOne, count) writes nothing.
void WriteToolList(TMDIChild &chart, TCustomIniFile &ini, const std::string &section,
                   const std::string &countKey);

// The keys of the period-free file: period, systems and turning-point settings.
void WritePeriodFreeKeys(const TMDIChild &chart, TCustomIniFile &ini, const std::string &section);

// A note text file the save has to write: its path and its content (lines ended by CR LF).
struct NoteText {
    std::string path;
    std::string content;
};

// Everything of the per-period file: chart keys, tool lists, trend lines, notes, what-if.
// The study flags and tool lists stand in the file's fixed key order; the flag of a study kind
// and the list of a tool kind that order does not place follow the placed ones (the tool lists
// after the pitchforks, the study flags after "MFI").
// The note texts are not written to disk here but returned in `notes`, numbered like their
// "Note%d" keys; `notePath` names the text file of note number k.
void WritePerPeriodKeys(TMDIChild &chart, TCustomIniFile &ini, const std::string &section,
                        const std::function<std::string(int)> &notePath,
                        std::vector<NoteText> &notes);

// The three parts of the per-period file after the chart keys, each on its own.
void WriteTrendLines(const TMDIChild &chart, TCustomIniFile &ini, const std::string &section);
void WriteNotes(const TMDIChild &chart, TCustomIniFile &ini, const std::string &section,
                const std::function<std::string(int)> &notePath, std::vector<NoteText> &notes);
void WriteWhatIf(const TMDIChild &chart, TCustomIniFile &ini, const std::string &section);

// The swing system's limit ("SwingLIMIT") of the chart: the one an applied template brought,
// else the one in the chart's own section of its per-period file, or of its period-free file
// while the period has no file of its own yet; `fallback` when it has none.
double ReadSwingLimit(const TMDIChild &chart, double fallback);
// Stores the chart's own limit in its own section of its per-period file; it replaces a limit
// the chart took from a template.
void WriteSwingLimit(TMDIChild &chart, double limit);
// The limit a template brought to the chart as it was applied (0: none), kept with the window
// until the chart stores a limit of its own.
void SetTemplateSwingLimit(TMDIChild &chart, double limit);
double TemplateSwingLimit(const TMDIChild &chart);

} // namespace chart_ini
