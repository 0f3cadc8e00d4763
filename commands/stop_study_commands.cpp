#include "stop_study_commands.h"

#include "chart/TMDIChild.h"
#include "chart/kind_ptr.h"
#include "shell/main_form.h"
#include "studies/TMyPARA.h"
#include "studies/TMyVOLIT.h"
#include "studies/dialogs/stop_setup_dialogs.h"
#include "studies/study_common.h"
#include "study_commands.h"

namespace commands
{
namespace
{
// A stop study: switching on makes the object, clears and computes it; switching off clears and
// deletes it; the toggle repaints without rebuilding the title lines; the setup path recomputes
// every chart that shows the study without a repaint of its own.
template <class T, bool StudyState::*Flag, KindPtr<T> StudyState::*Ptr, class Dialog>
StudyCommand StopStudy(std::vector<std::string> menus)
{
    StudyCommand c;
    c.menus = std::move(menus);
    c.flag = [](TMDIChild &chart) -> bool & { return chart.*Flag; };
    c.create = [](TMDIChild &chart) { chart.*Ptr = MakeKind<T>(&chart); };
    c.calculate = [](TMDIChild &chart) {
        (chart.*Ptr)->Clear();
        (chart.*Ptr)->Calculate();
    };
    c.destroy = [](TMDIChild &chart) {
        if (chart.*Ptr)
            (chart.*Ptr)->Clear();
        (chart.*Ptr).reset();
    };
    c.recompute = [](TMDIChild &chart) {
        if (!(chart.*Ptr))
            return;
        (chart.*Ptr)->Clear();
        (chart.*Ptr)->Calculate();
    };
    c.afterToggle = [](TMainForm &main, TMDIChild &chart) {
        UpdateMenus(main);
        chart.Chart1->Repaint();
    };
    c.dialog = [](TMainForm &main) {
        Dialog dialog(&main);
        studies::ShowSetupDialog(dialog);
    };
    return c;
}
} // namespace

void InstallStopStudyCommands()
{
    // The parabolic of Para Zarvo Plus and the DDS system's volatility stop go with their
    // systems, not by the study's own key.
    StudyCommand parabolic =
        StopStudy<TMyPARA, &StudyState::PARAOn, &StudyState::MyPARA, studies::TfrmPARAsetup>(
            {"Parabolic1", "Parabolic2"});
    parabolic.keptBySystem = [](const TMDIChild &c) { return c.UseParaZarvoP; };
    InstallStudyCommand(std::move(parabolic));
    StudyCommand volatility =
        StopStudy<TMyVOLIT, &StudyState::VOLITOn, &StudyState::MyVOLIT, studies::TfrmVOLITsetup>(
            {"Volitility1", "Volitility2"});
    volatility.keptBySystem = [](const TMDIChild &c) { return c.DDSOn || c.UseParaZarvoP; };
    InstallStudyCommand(std::move(volatility));
}

} // namespace commands
