// Windows metafile records, written by us: a placeable metafile (the 22-byte header that
// gives the picture's size), the standard header, one record per drawing call and the end
// record.
#pragma once

#include "gdi_sink.h"

namespace charting::metafile
{

class WmfSink : public GdiSink
{
  public:
    // The picture's size in pixels, at 96 pixels per inch.
    WmfSink(int width, int height);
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
    // The whole file: headers, the records so far and the end record.
    std::string Finish();

  private:
    enum Kind { kPen, kBrush, kFont, kKinds };
    void Record(std::uint16_t function, const std::vector<std::uint16_t> &params);
    void Points(std::uint16_t function, const std::vector<Point> &points);
    // Makes the new object current: created in the lowest free slot, selected, and the object
    // it replaces deleted, so that at most two slots per kind are ever in use.
    void Replace(Kind kind, std::uint16_t function, const std::vector<std::uint16_t> &params);

    int width_, height_;
    std::vector<std::uint16_t> words_;
    std::uint32_t maxRecord_ = 0;
    std::vector<bool> slots_;
    int current_[kKinds] = {-1, -1, -1};
};

} // namespace charting::metafile
