#pragma once
// The colour of the chart font the user chooses with Chart Font, kept with the main window's
// font dialog beside its font (a Windows colour, 0x00BBGGRR; black until one is chosen).
#include <QFontDialog>
#include <QVariant>

inline constexpr const char *kChartFontColorProperty = "chartFontColor";

inline int ChartFontColor(const QFontDialog &dialog)
{
    const QVariant v = dialog.property(kChartFontColorProperty);
    return v.isValid() ? v.toInt() : 0;
}

inline void SetChartFontColor(QFontDialog &dialog, int color)
{
    dialog.setProperty(kChartFontColorProperty, color);
}
