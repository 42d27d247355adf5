/*
 * Turns a font path into a renderer, trying the bitmap form first and the TrueType form second. A
 * renderer that failed to load is deleted here, and one that loaded passes to the manager.
 */
#include <string>

#include "app/uiengine/pdaui_engine_font_manager.h"
#include "app/uiengine/pdaui_engine_font_renderer_gdi.h"
#include "app/uiengine/pdaui_engine_font_renderer_qfont.h"

bool TPDAUIEngineFontManager::AddFont(char const* path, char const* fontFolder) {
  std::string ruta = path != nullptr ? path : "";
  size_t q = ruta.find(".qfont");
  if (q != std::string::npos) {
    TPDAUIEngineFontRendererQFONT* r = new TPDAUIEngineFontRendererQFONT(ruta.c_str(), fontFolder);
    if (r->Loaded()) {
      AddRenderer(r);
      return true;
    }
    delete r;
    // "skins/Arial.qfont" becomes "skins/Arial.ttf" and falls into the test below.
    ruta.replace(q, 6, ".ttf");
  }
  if (ruta.find(".ttf") != std::string::npos) {
    TPDAUIEngineFontRendererGDI* r = new TPDAUIEngineFontRendererGDI(ruta.c_str(), fontFolder);
    if (r->Registered()) {
      AddRenderer(r);
      return true;
    }
    delete r;
  }
  return false;
}
