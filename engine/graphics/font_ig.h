#pragma once

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "platform/wintypes.h"

struct TObjetoGDI;
class TFuenteFT;

// A font description, with the font made from it on demand at the device's display scale. The
// description is the first member, so callers that hold a LOGFONTW view of the object see the same
// bytes; its owners (the font setting among them) write it directly and call Recreate after each
// change. No virtual members, so the description stays at the start of the object. A face name whose
// first character is zero describes no font.
class QUORV_API TFontIG {
 public:
  // No face, display scale 1, factor 1.0, no font made.
  TFontIG();
  // The description, display scale and factor; the copy makes its own font when it is next used.
  TFontIG(TFontIG const& o);
  TFontIG& operator=(TFontIG const& o);
  ~TFontIG();

  // Face (cut to 31 characters; "MS Shell Dlg" under code page 932), height, weight 700 when bold,
  // the context's character set; with a scale above 0 the font is made at once.
  void Create(char const* face, int height, int scale, bool bold, float factor);
  void Create(LOGFONTW const& lf, float scale);
  // Makes the font at the display scale: the height grows by (s - 1) x height x factor, so factor 0
  // keeps it, 1.0 multiplies it by s. A font made at another scale is made again.
  void Prepare(float scale);
  // When a font is made: made again from the current description at the stored scale.
  void Recreate();
  bool Creada() const { return creada_; }
  void Delete();

  // The font made, null while none is.
  TObjetoGDI* Handle() const { return handle_; }
  TFuenteFT const* Fuente() const;
  int DisplayScale() const { return display_scale_; }
  float Factor() const { return factor_; }

  LOGFONTW lf;

 private:
  int display_scale_ = 1;
  bool creada_ = false;
  float factor_ = 1.0f;
  TObjetoGDI* handle_ = nullptr;
};

// The face name of a description: `face` as UTF-16 cut to 31 characters, or "MS Shell Dlg" under code
// page 932.
QUORV_API void Describe_Face(char16_t (&destino)[LF_FACESIZE], char const* face);

// A font of the stock list: it remembers what it was made with, so a painter asking again for the
// same face, height, scale and weight shares it.
class QUORV_API TFontIGStock : public TFontIG {
 public:
  TFontIGStock(char const* face, int height, bool bold);
  TFontIGStock(TFontIGStock const&) = delete;
  TFontIGStock& operator=(TFontIGStock const&) = delete;

  DString face;
  int height;
  bool bold;
};
