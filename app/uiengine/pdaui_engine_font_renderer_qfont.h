#pragma once

#include <cstdint>
#include <vector>

#include "app/uiengine/pdaui_engine_font_manager.h"
#include "engine/base/dustring.h"

// Pre-rendered anti-aliased bitmap fonts in the program's ".qfont" files: several pixel heights,
// each cut into ranges of 256 code points with their glyph records and a zlib-packed atlas that is
// unpacked when a character of the range is first needed.
class TPDAUIEngineFontRendererQFONT : public TPDAUIEngineFontManager::TFontRenderer {
 public:
  struct Glyph {
    int16_t x;
    int16_t y;
    int8_t width;
    int8_t height;
    int8_t spare;
    int8_t spacing;
    // The box lies outside its atlas: drawn as a missing glyph.
    bool outside;
  };

  struct Range {
    int32_t first;
    uint8_t style;
    Glyph glyphs[256];
    // Unpacked bytes, rows of 256; null until first use or when unpacking failed.
    uint8_t* atlas;
    bool atlasTried;
    int64_t packedOffset;
    int32_t unpackedSize;
    int32_t packedSize;

    Range();
    ~Range();
    Range(Range const&) = delete;
    Range& operator=(Range const&) = delete;
  };

  struct Height {
    int32_t pixelHeight;
    VectorP<Range> ranges;
    Height() : pixelHeight(0), ranges(10, 10, true) {}
  };

  // Reads the file at `path`, or the same file name in the folder "base" next to its folder.
  TPDAUIEngineFontRendererQFONT(char const* path, char const* fontFolder);
  ~TPDAUIEngineFontRendererQFONT() override;

  void AdjustFontSize(TPDAUIEngineFontDesc& desc) override;
  TSizeIG MeasureText(TPDAUIEngineFontDesc const& desc, DString const& text, int maxWidth, int flags) override;
  int FitFontSize(TPDAUIEngineFontDesc const& desc, DString const& text, TRectIG const& rect, int flags) override;
  void DrawText(IDC& dc, TPDAUIEngineFontDesc const& desc, TColorIG const& colour, TColorIG const* background,
                DString const& text, TRectIG& rect, int flags, int maxLines) override;
  int GetMemorySize() const override;

  // The first height at least `size` high, else the last; null without heights.
  Height* FindHeight(int size);
  // Unpacks the range's atlas on its first use; false when it is absent.
  bool LoadAtlas(Range& range);
  // Lays the UTF-16 text out in place (line feeds at the breaks, the ellipsis); maxWidth below 1 is
  // none, maxLines below 1 is none. The line widths are appended when a list is given.
  TSizeIG LayoutText(Height* height, TPDAUIEngineFontDesc const& desc, DUString& text, int flags, int maxWidth,
                     std::vector<int>* lineWidths, int maxLines);
  // Sets the atlas pixels of the glyph box with their intensity; false when nothing could be drawn.
  bool DrawGlyph(IDC& dc, Range& range, Glyph const& glyph, int x, int y, TColorIG const& colour,
                 int orientation);
  // Arabic letters to their presentation forms by their neighbours; the length is kept.
  static void ShapeArabic(char16_t* text, int n);

  bool Loaded() const { return loaded_; }
  bool FileFlag() const { return fileFlag_; }
  VectorP<Height> const& Heights() const { return heights_; }

 private:
  Range* Lookup(Height* height, char16_t c, bool bold, Range*& last);
  bool Read(std::vector<uint8_t> const& bytes);
  bool Small(TPDAUIEngineFontDesc const& desc) const;

  VectorP<Height> heights_;
  DString fontFolder_;
  bool loaded_;
  bool fileFlag_;
};
