/*
 * Keeps the list of font renderers and passes each text request to the one whose name matches the
 * description. Lookup is by name on every call, so a description holds no link to a renderer and
 * stays usable after fonts are removed; it then gets the fallback answers.
 */
#include "app/uiengine/pdaui_engine_font_manager.h"

TPDAUIEngineFontManager::TPDAUIEngineFontManager() : renderers_(2, 2, true) {}

TPDAUIEngineFontManager::~TPDAUIEngineFontManager() { RemoveAllFonts(); }

// Names are not compared here. A second renderer of the same name is kept and counted in the
// memory size, but Find stops at the earlier one.
void TPDAUIEngineFontManager::AddRenderer(TFontRenderer* renderer) {
  if (renderer != nullptr) renderers_.Insert(renderer);
}

// The pointer is for immediate use; RemoveAllFonts ends its validity.
TPDAUIEngineFontManager::TFontRenderer* TPDAUIEngineFontManager::Find(DString const& name) {
  for (int i = 0; i < renderers_.Count(); ++i) {
    if (renderers_[i].name == name.c_str()) return &renderers_[i];
  }
  return nullptr;
}

void TPDAUIEngineFontManager::AdjustFontSize(TPDAUIEngineFontDesc& desc) {
  TFontRenderer* r = Find(desc.name);
  if (r != nullptr) r->AdjustFontSize(desc);
}

TSizeIG TPDAUIEngineFontManager::MeasureText(TPDAUIEngineFontDesc const& desc, DString const& text, int maxWidth,
                                             int flags) {
  TFontRenderer* r = Find(desc.name);
  return r != nullptr ? r->MeasureText(desc, text, maxWidth, flags) : TSizeIG(0, 0);
}

int TPDAUIEngineFontManager::FitFontSize(TPDAUIEngineFontDesc const& desc, DString const& text, TRectIG const& rect,
                                         int flags) {
  TFontRenderer* r = Find(desc.name);
  return r != nullptr ? r->FitFontSize(desc, text, rect, flags) : desc.size;
}

// Without a matching renderer the rectangle is left untouched, even when the flags ask for it to
// be calculated.
void TPDAUIEngineFontManager::DrawText(IDC& dc, TPDAUIEngineFontDesc const& desc, TColorIG const& colour,
                                       TColorIG const* background, DString const& text, TRectIG& rect, int flags,
                                       int maxLines) {
  TFontRenderer* r = Find(desc.name);
  if (r != nullptr) r->DrawText(dc, desc, colour, background, text, rect, flags, maxLines);
}

void TPDAUIEngineFontManager::RemoveAllFonts() { renderers_.Clear(true); }

int TPDAUIEngineFontManager::GetMemorySize() const {
  int total = static_cast<int>(sizeof(*this));
  for (int i = 0; i < renderers_.Count(); ++i) total += renderers_[i].GetMemorySize();
  return total;
}
