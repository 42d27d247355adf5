#pragma once

#include <memory>

#include "app/uiengine/pdaui_engine_font_manager.h"

class IDCdir;

// A TrueType file of the skin: copied whole into the process's private font folder and registered
// with fontconfig as an application font, then measured and drawn through the drawing context's
// own text operations with the description's stock font.
class TPDAUIEngineFontRendererGDI : public TPDAUIEngineFontManager::TFontRenderer {
 public:
  // `path` is a plain file or a member of a skin archive; the same file name in the folder "base"
  // next to its folder is the second try. `answerName` (when given) replaces the file's name as the
  // name the renderer answers to. `fontFolder` is kept: copies never go into a shared font folder.
  TPDAUIEngineFontRendererGDI(char const* path, char const* fontFolder, char const* answerName = nullptr);
  // Removes the copy and its registration.
  ~TPDAUIEngineFontRendererGDI() override;

  void AdjustFontSize(TPDAUIEngineFontDesc& desc) override;
  TSizeIG MeasureText(TPDAUIEngineFontDesc const& desc, DString const& text, int maxWidth, int flags) override;
  int FitFontSize(TPDAUIEngineFontDesc const& desc, DString const& text, TRectIG const& rect, int flags) override;
  void DrawText(IDC& dc, TPDAUIEngineFontDesc const& desc, TColorIG const& colour, TColorIG const* background,
                DString const& text, TRectIG& rect, int flags, int maxLines) override;
  int GetMemorySize() const override;

  bool Registered() const { return registered_; }
  // Where the copy lies (empty when none was made).
  DString const& CopyPath() const { return copy_; }

 private:
  DString fontFolder_;
  DString copy_;
  bool registered_;
  std::unique_ptr<IDCdir> measuring_;
};
