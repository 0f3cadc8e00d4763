#include "study_kinds.h"

#include "chart/TMDIChild.h"
#include "chart/kinds.h"

namespace studies
{
namespace
{
template <bool StudyState::*Flag> StudyKind Row(const char *key, double order, bool pane)
{
    StudyKind k;
    k.key = key;
    k.order = order;
    k.flag = [](TMDIChild &c) -> bool & { return c.*Flag; };
    k.pane = pane;
    return k;
}
} // namespace

void InstallStudyKinds()
{
    // Each study's computation, drawing and dialog join its row as the study is built; a row
    // with only its flag keeps the flag and its stored key.
    using namespace kind_order;
    InstallStudyKind(Row<&StudyState::MA1On>("MA1", MA1, false));
    InstallStudyKind(Row<&StudyState::MA2On>("MA2", MA2, false));
    InstallStudyKind(Row<&StudyState::MA3On>("MA3", MA3, false));
    InstallStudyKind(Row<&StudyState::BOLLOn>("BOLL", Bollinger, false));
    InstallStudyKind(Row<&StudyState::KELTNEROn>("KELTNER", Keltner, false));
    InstallStudyKind(Row<&StudyState::FIBOn>("FIB", Fibonacci, false));
    InstallStudyKind(Row<&StudyState::STOCHASTICOn>("STOCHASTIC", Stochastic, true));
    InstallStudyKind(Row<&StudyState::VOLOIOn>("VOLOI", VolumeOpenInterest, true));
    InstallStudyKind(Row<&StudyState::VOLITOn>("VOLIT", Volatility, false));
    InstallStudyKind(Row<&StudyState::RSIOn>("RSI", RSI, true));
    InstallStudyKind(Row<&StudyState::DMIOn>("DMI", DMI, true));
    InstallStudyKind(Row<&StudyState::MACDOn>("MACD", MACD, true));
    InstallStudyKind(Row<&StudyState::PARAOn>("PARA", Parabolic, false));
    InstallStudyKind(Row<&StudyState::CCIOn>("CCI", CCI, true));
    InstallStudyKind(Row<&StudyState::ADXOn>("ADX", ADX, true));
    InstallStudyKind(Row<&StudyState::MomentumOn>("Momentum", Momentum, true));
    InstallStudyKind(Row<&StudyState::MFIOn>("MFI", MoneyFlow, true));
    InstallStudyKind(Row<&StudyState::KeyReversalDayOn>("KeyReversalDay", KeyReversalDay, false));
}

} // namespace studies
