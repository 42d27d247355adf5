/*
 * Builds, copies and stores the description of a font and ties it to a stock font of the drawing
 * context. Construction and Read both end in CreateStockFont, while assignment takes over the id
 * and pointer already looked up. Code that changes the name, size or bold flag by hand must call
 * CreateStockFont again, or the stock font stays that of the old values.
 */
#include "app/uiengine/pdaui_engine_font_desc.h"

#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/idc.h"

TPDAUIEngineFontDesc::TPDAUIEngineFontDesc()
    : name(g_PDAUIEngineSkinSettings != nullptr && !g_PDAUIEngineSkinSettings->fontName.IsEmpty()
               ? g_PDAUIEngineSkinSettings->fontName.c_str()
               : "Arial"),
      size(12),
      bold(false),
      italic(false),
      underline(false),
      upperCase(false),
      lowerCase(false),
      simplifyCharacters(false),
      bordered(false),
      paddingEllipsis(0),
      orientation(0),
      stockFont(nullptr),
      stockFontId(0) {
  CreateStockFont(nullptr);
}

// The values set here are placeholders; the assignment in the body replaces them all.
TPDAUIEngineFontDesc::TPDAUIEngineFontDesc(TPDAUIEngineFontDesc const& otra)
    : size(0),
      bold(false),
      italic(false),
      underline(false),
      upperCase(false),
      lowerCase(false),
      simplifyCharacters(false),
      bordered(false),
      paddingEllipsis(0),
      orientation(0),
      stockFont(nullptr),
      stockFontId(0) {
  *this = otra;
}

TPDAUIEngineFontDesc& TPDAUIEngineFontDesc::operator=(TPDAUIEngineFontDesc const& otra) {
  if (this == &otra) return *this;
  name = otra.name;
  size = otra.size;
  bold = otra.bold;
  italic = otra.italic;
  underline = otra.underline;
  upperCase = otra.upperCase;
  lowerCase = otra.lowerCase;
  simplifyCharacters = otra.simplifyCharacters;
  bordered = otra.bordered;
  paddingEllipsis = otra.paddingEllipsis;
  orientation = otra.orientation;
  stockFont = otra.stockFont;
  stockFontId = otra.stockFontId;
  return *this;
}

// Only name, size and bold take part in the lookup. The pointer comes from the id, so the two must
// be set together.
void TPDAUIEngineFontDesc::CreateStockFont(IDC* dc) {
  if (dc != nullptr) dc->RestoreFont();
  stockFontId = IDC::CreateStockFont(name.c_str(), size, 0, bold, 1.0f);
  stockFont = IDC::GetStockFont(stockFontId);
}

// The order and widths must match Write. Size, orientation and padding pass through locals of the
// stored width, so a size read back lies between 0 and 255: one written as 300 returns as 44.
void TPDAUIEngineFontDesc::Read(TFicheroZKV& fichero) {
  unsigned char tamano = 0;
  short int orientacion = 0;
  short int relleno = 0;
  fichero >> name >> tamano >> bold >> italic >> underline >> upperCase >> lowerCase >> simplifyCharacters >>
      orientacion >> bordered >> relleno;
  size = tamano;
  orientation = orientacion;
  paddingEllipsis = relleno;
  CreateStockFont(nullptr);
}

void TPDAUIEngineFontDesc::Write(TFicheroZKV& fichero) const {
  // The compiled form keeps one byte of size; larger sizes keep their low byte, as the page
  // compiler has always written them.
  fichero << name << static_cast<unsigned char>(size) << bold << italic << underline << upperCase << lowerCase
          << simplifyCharacters << static_cast<short int>(orientation) << bordered
          << static_cast<short int>(paddingEllipsis);
}
