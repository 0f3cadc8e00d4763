/*
 * Edits two colours that are stored at different times. The wave's colour waits in LineColor until
 * Button1Click hands it to the wave, so Cancel drops it. The default colour goes to the
 * drawing-tool settings and the INI while its panel's click is handled, and Cancel does not take
 * it back. The handlers look the wave up again through Wave and do without it when there is none.
 */
#include "TfrmElliottWaveSetup.h"

#include "chart/TMDIChild.h"
#include "core/ini.h"
#include "shell/tool_settings.h"
#include "tools/TMyELLIOTTWAVE.h"
#include "tools/dialogs/color_panel.h"
#include "tools/tool_view.h"
#include "ui/custom_colors.h"
#include "ui/messagebox.h"

#include <QLabel>
#include <QPushButton>

namespace tools
{

TfrmElliottWaveSetup::TfrmElliottWaveSetup(TMDIChild &chart, QWidget *parent)
    : QDialog(parent), chart_(chart)
{
    setObjectName("frmElliottWaveSetup");
    setWindowTitle(" Elliot Wave Setup");
    setFixedSize(688, 215);
    move(237, 257);
    auto *label1 = new QLabel("Line Color", this);
    label1->setObjectName("Label1");
    label1->move(144, 70);
    auto *label2 = new QLabel("Default Line Color", this);
    label2->setObjectName("Label2");
    label2->move(368, 70);
    Panel2 = new ToolColorPanel(this, [this] { Panel2Click(); });
    Panel2->setObjectName("Panel2");
    Panel2->setGeometry(248, 70, 17, 17);
    Panel3 = new ToolColorPanel(this, [this] { Panel3Click(); });
    Panel3->setObjectName("Panel3");
    Panel3->setGeometry(480, 70, 17, 17);
    const std::pair<const char *, const char *> buttons[] = {
        {"Button1", "OK"}, {"Button2", "Remove"}, {"Button3", "Cancel"}};
    QPushButton *made[3] = {};
    for (int i = 0; i < 3; ++i) {
        made[i] = new QPushButton(QString::fromLatin1(buttons[i].second), this);
        made[i]->setObjectName(QString::fromLatin1(buttons[i].first));
        made[i]->setGeometry(152 + 140 * i, 144, 75, 25);
        made[i]->setAutoDefault(false);
    }
    Button1 = made[0];
    Button2 = made[1];
    Button3 = made[2];
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });

    // The setting in memory is the fallback: it stands when there is no settings file, when
    // reading fails or when the key is missing.
    DefaultColor = CurrentDrawingToolSettings().ElliottWaveColor;
    WithToolSettings([&](TIniFile &ini) {
        DefaultColor = ini.ReadInteger("ELLIOTTWAVECOLOR", "Color", DefaultColor);
    });
    AsToolColorPanel(Panel3)->Show(DefaultColor);
    // Without a current wave, LineColor stays 0 and Panel2 keeps the look it was made with.
    if (const TMyELLIOTTWAVE *wave = Wave()) {
        LineColor = wave->Color;
        AsToolColorPanel(Panel2)->Show(LineColor);
    }
}

TMyELLIOTTWAVE *TfrmElliottWaveSetup::Wave() const
{
    const auto &list = chart_.ElliottWaves;
    return list.Index >= 0 ? list[static_cast<size_t>(list.Index)] : nullptr;
}

void TfrmElliottWaveSetup::Button1Click()
{
    if (TMyELLIOTTWAVE *wave = Wave())
        wave->Color = LineColor;
    accept();
}

// Takes effect at once and closes the dialog as accepted; LineColor is not used.
void TfrmElliottWaveSetup::Button2Click()
{
    RemoveCurrentTool(chart_, chart_.ElliottWaves);
    chart_.Chart1->Repaint();
    accept();
}

void TfrmElliottWaveSetup::Button3Click()
{
    reject();
}

void TfrmElliottWaveSetup::Panel2Click()
{
    // The chooser works on a copy, so LineColor changes only once the choice is confirmed.
    int colour = LineColor;
    if (ChooseColor(colour)) {
        LineColor = colour;
        AsToolColorPanel(Panel2)->Show(LineColor);
    }
}

void TfrmElliottWaveSetup::Panel3Click()
{
    int colour = DefaultColor;
    if (ChooseColor(colour)) {
        DefaultColor = colour;
        AsToolColorPanel(Panel3)->Show(DefaultColor);
        // The pointer to member tells the setter which tool's default to change. This has to come
        // before the setting is read back below, or the INI would get the old colour.
        SetDrawingToolColor(&DrawingToolSettings::ElliottWaveColor, DefaultColor);
    }
    // Written whether the chooser was confirmed or not.
    const std::int32_t current = CurrentDrawingToolSettings().ElliottWaveColor;
    WithToolSettings(
        [&](TIniFile &ini) { ini.WriteInteger("ELLIOTTWAVECOLOR", "Color", current); });
}

void OpenElliottWaveDialog(TMDIChild &chart)
{
    TfrmElliottWaveSetup dialog(chart);
    ExecModal(dialog);
}

} // namespace tools
