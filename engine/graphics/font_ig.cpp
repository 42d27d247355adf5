/*
 * Keeps a font description and builds the drawable font from it once a scale is known. Create
 * replaces the description, Prepare builds the font, and Delete drops the font but leaves the
 * description, from which Recreate can build again. When Prepare fails, the object simply has no
 * font, and a later call tries again.
 */
#include "engine/graphics/font_ig.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/base/dustring.h"
#include "engine/graphics/fuente_ft.h"
#include "engine/graphics/idc.h"

namespace {

constexpr int kCodepageJapones = 932;

// The face name as UTF-16 of at most 31 characters and the terminator.
void CopiaFace(char16_t (&destino)[LF_FACESIZE], char const* face) {
  // The zero fill supplies the terminator, as the loop never writes the last slot; a null face
  // leaves an empty name.
  std::memset(destino, 0, sizeof(destino));
  if (face == nullptr) return;
  DUString w(face, -1, 0);
  char16_t const* s = w;
  for (int i = 0; i < LF_FACESIZE - 1 && s[i] != 0; ++i) destino[i] = s[i];
}

}  // namespace

void Describe_Face(char16_t (&destino)[LF_FACESIZE], char const* face) {
  CopiaFace(destino, DUString::default_codepage == kCodepageJapones ? "MS Shell Dlg" : face);
}

TFontIG::TFontIG() { std::memset(&lf, 0, sizeof(lf)); }

// The handle is not copied, because each object deletes its own.
TFontIG::TFontIG(TFontIG const& o) : lf(o.lf), display_scale_(o.display_scale_), factor_(o.factor_) {}

TFontIG& TFontIG::operator=(TFontIG const& o) {
  if (this == &o) return *this;
  Delete();
  lf = o.lf;
  display_scale_ = o.display_scale_;
  factor_ = o.factor_;
  return *this;
}

TFontIG::~TFontIG() { Delete(); }

void TFontIG::Delete() {
  IDC::BorraObjeto(handle_);
  creada_ = false;
}

void TFontIG::Create(char const* face, int height, int scale, bool bold, float factor) {
  Delete();
  factor_ = factor;
  display_scale_ = scale;
  std::memset(&lf, 0, sizeof(lf));
  Describe_Face(lf.lfFaceName, face);
  lf.lfHeight = height;
  lf.lfWeight = bold ? 700 : 0;
  lf.lfCharSet = static_cast<uint8_t>(IDC::charset_idc);
  if (scale > 0) Prepare(static_cast<float>(scale));
}

void TFontIG::Create(LOGFONTW const& l, float scale) {
  Delete();
  lf = l;
  factor_ = 1.0f;
  Prepare(scale);
}

void TFontIG::Prepare(float scale) {
  int const s = static_cast<int>(scale);
  // Scales compare as whole numbers: 2.9 counts as 2 and keeps a font made at 2.
  if (creada_ && s != display_scale_) Delete();
  if (creada_ || lf.lfFaceName[0] == 0) return;
  display_scale_ = s;
  LOGFONTW copia = lf;
  int const h = lf.lfHeight;
  // Skin and page texts can carry any height and factor: a scaled height no int holds makes no font.
  float const producto = static_cast<float>(static_cast<double>(s - 1) * static_cast<double>(h));
  // With height -12, scale 2 and factor 0.5 this gives -6 - 12 = -18.
  double const alto = static_cast<double>(producto * factor_ + static_cast<float>(h));
  if (!std::isfinite(alto) || std::fabs(alto) > static_cast<double>(std::numeric_limits<int>::max())) return;
  // Only the copy is scaled, so lf keeps the base height for the next scale.
  copia.lfHeight = static_cast<int>(alto);
  TFuenteFT* fuente = TFuenteFT::Crea(copia);
  if (fuente == nullptr) return;
  // A font object's width is the height it was made at.
  handle_ = IDC::CreaObjeto(TObjetoGDI::kFont, 0, copia.lfHeight, 0);
  handle_->fuente = fuente;
  creada_ = true;
}

void TFontIG::Recreate() {
  if (!creada_) return;
  Delete();
  Prepare(static_cast<float>(display_scale_));
}

TFuenteFT const* TFontIG::Fuente() const { return handle_ != nullptr ? handle_->fuente : nullptr; }

TFontIGStock::TFontIGStock(char const* f, int h, bool b) : face(f), height(h), bold(b) {}
