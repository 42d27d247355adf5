#pragma once

#include <cstdint>

#include "engine/base/dstring.h"

class IDC;
class TFicheroZKV;
class TFontIGStock;

// The font an element asks for: a name matched against the loaded renderers, a pixel height and
// style flags, plus the drawing context's stock font of that face and size for text drawn by the
// engine's own painters.
class TPDAUIEngineFontDesc {
 public:
  // The skin's font name ("Arial" when no skin settings record or no name is set), size 12, flags
  // off; then the stock font.
  TPDAUIEngineFontDesc();
  TPDAUIEngineFontDesc(TPDAUIEngineFontDesc const& otra);
  // Field by field; the stock font id and pointer are shared, not created again.
  TPDAUIEngineFontDesc& operator=(TPDAUIEngineFontDesc const& otra);

  // Restores the context's own font first when one is given, since the stock font about to be
  // looked up may replace the one selected into it.
  void CreateStockFont(IDC* dc);

  // The compiled-page form: name, uint8 size, the six bools, int16 orientation, bordered, int16
  // paddingEllipsis. Reading ends with the stock font of what was read.
  void Read(TFicheroZKV& fichero);
  void Write(TFicheroZKV& fichero) const;

  DString name;
  int size;
  bool bold;
  bool italic;
  bool underline;
  bool upperCase;
  bool lowerCase;
  bool simplifyCharacters;
  bool bordered;
  int16_t paddingEllipsis;
  // 0 horizontal, 90 turned; bitmap fonts draw nothing at any other value.
  int16_t orientation;
  TFontIGStock* stockFont;
  int stockFontId;
};
