// Enhanced metafile records through libEMF.
#pragma once

#include "gdi_sink.h"

#include <memory>

namespace charting::metafile
{

class EmfSink : public GdiSink
{
  public:
    // The picture's size in pixels, at 96 pixels per inch. Throws Exception when the
    // metafile cannot be started.
    EmfSink(int width, int height);
    ~EmfSink() override;
    void SelectPen(const Pen &pen) override;
    void SelectBrush(const Brush &brush) override;
    void SelectFont(const Font &font) override;
    void SetTextColor(std::uint32_t color) override;
    void Polyline(const std::vector<Point> &points) override;
    void Polygon(const std::vector<Point> &points) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Text(int x, int y, const std::string &text) override;
    void StretchDib(int x, int y, int width, int height, const Dib &dib) override;
    // Ends the metafile and returns the whole file; throws Exception when it came out short.
    std::string Finish();

  private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace charting::metafile
