#pragma once

#include "app/uiengine/pdaui_engine_font_desc.h"
#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/vectores.h"
#include "engine/graphics/rect_ig.h"

class IDC;

// The fonts a skin brought along, as renderers in the order they were added. Every request goes to
// the first renderer whose name equals the description's name (exact, case-sensitive).
class TPDAUIEngineFontManager {
 public:
  // One loaded font file. Text flags are the DrawText flag values (DT_CENTER, DT_RIGHT, DT_VCENTER,
  // DT_BOTTOM, DT_WORDBREAK, DT_CALCRECT, DT_WORD_ELLIPSIS) whatever the renderer.
  class TFontRenderer {
   public:
    TFontRenderer() = default;
    TFontRenderer(TFontRenderer const&) = delete;
    TFontRenderer& operator=(TFontRenderer const&) = delete;
    virtual ~TFontRenderer() = default;
    // May change the description's size to one the font has.
    virtual void AdjustFontSize(TPDAUIEngineFontDesc& desc) = 0;
    virtual TSizeIG MeasureText(TPDAUIEngineFontDesc const& desc, DString const& text, int maxWidth, int flags) = 0;
    // The size at which the text fits the rectangle.
    virtual int FitFontSize(TPDAUIEngineFontDesc const& desc, DString const& text, TRectIG const& rect,
                            int flags) = 0;
    // background null: no background. The rectangle comes back as the renderer leaves it.
    virtual void DrawText(IDC& dc, TPDAUIEngineFontDesc const& desc, TColorIG const& colour,
                          TColorIG const* background, DString const& text, TRectIG& rect, int flags,
                          int maxLines) = 0;
    virtual int GetMemorySize() const = 0;

    // The file's name without folder and extension ("Arial" for ".../Arial.qfont").
    DString name;
    // The file actually opened.
    DString path;
  };

  TPDAUIEngineFontManager();
  TPDAUIEngineFontManager(TPDAUIEngineFontManager const&) = delete;
  TPDAUIEngineFontManager& operator=(TPDAUIEngineFontManager const&) = delete;
  ~TPDAUIEngineFontManager();

  // A ".qfont" path loads a bitmap font; when that file is missing, short or damaged the ".ttf" of
  // the same name is tried. A ".ttf" path is copied below `fontFolder` and registered. Any other
  // path adds nothing. True when a renderer was added.
  bool AddFont(char const* path, char const* fontFolder);
  // Appends a renderer that is already built; the manager owns it from here on.
  void AddRenderer(TFontRenderer* renderer);

  // With no renderer of the description's name: the size is left, the text measures 0 x 0, fits at
  // the description's size and is not drawn.
  void AdjustFontSize(TPDAUIEngineFontDesc& desc);
  TSizeIG MeasureText(TPDAUIEngineFontDesc const& desc, DString const& text, int maxWidth, int flags);
  int FitFontSize(TPDAUIEngineFontDesc const& desc, DString const& text, TRectIG const& rect, int flags);
  void DrawText(IDC& dc, TPDAUIEngineFontDesc const& desc, TColorIG const& colour, TColorIG const* background,
                DString const& text, TRectIG& rect, int flags, int maxLines);

  void RemoveAllFonts();
  int GetMemorySize() const;

  int Count() const { return renderers_.Count(); }
  TFontRenderer* Renderer(int i) { return &renderers_[i]; }

 private:
  TFontRenderer* Find(DString const& name);

  VectorP<TFontRenderer> renderers_;
};
