#pragma once
// What the drawing-tool dialogs share: a small bordered panel that shows a colour and runs its
// click when pressed, and the settings INI opened for one piece of work.
#include "charting/Charting.h"
#include "core/ini.h"
#include "shell/tool_settings.h"

#include <QFrame>
#include <QMouseEvent>

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace tools
{

class ToolColorPanel : public QFrame
{
  public:
    ToolColorPanel(QWidget *parent, std::function<void()> click)
        : QFrame(parent), click_(std::move(click))
    {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setAutoFillBackground(true);
    }
    void Show(std::int32_t colour)
    {
        colour_ = colour;
        QPalette p = palette();
        p.setColor(QPalette::Window, charting::ToQColor(colour));
        setPalette(p);
    }
    std::int32_t Colour() const { return colour_; }

  protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && click_)
            click_();
    }

  private:
    std::function<void()> click_;
    std::int32_t colour_ = 0;
};

inline ToolColorPanel *AsToolColorPanel(QFrame *f)
{
    return static_cast<ToolColorPanel *>(f);
}

// Settings INI work of the dialogs ends quietly on an error: what was read or written before
// it stands.
template <class F> void WithToolSettings(F f)
{
    const std::string file = DrawingToolSettingsFile();
    if (file.empty())
        return;
    try {
        TIniFile ini(file);
        f(ini);
    } catch (const std::exception &) {
    }
}

} // namespace tools
