/*
 * Fills a symbol's bitmap from a file, a zip member, an open BMP stream or a blank buffer. Both
 * loading paths finish by deriving the alphas from the bottom-right pixel, while a created bitmap
 * gets no more than the alpha buffer asked for.
 */
#include "engine/graphics/images/dib_ig_y_mask.h"

#include "engine/base/string_nom_fitx.h"
#include "engine/base/zip_member_file.h"
#include "engine/graphics/images/dib_ig_format.h"

TDibIGyMask::~TDibIGyMask() { Dib.Deletea(); }

bool TDibIGyMask::Lee(char const* nom_fitx, DString& error) {
  // The name changes even when the load then fails.
  nombre = nom_fitx;
  TStringNomFitx fichero(nom_fitx);
  TDibIGformat imagen;
  bool ok = false;
  if (fichero.Verifica_Existencia_Archivo() || fichero.npath().es_extension("btrk")) {
    ok = imagen.Lee(nom_fitx, error);
  } else {
    TZipMemberFile miembro(fichero, true);
    ok = miembro.extraido && imagen.Lee(miembro.nom_extraido.c_str(), error);
  }
  if (!ok) return false;
  // A loaded image that is dynamic has no pixels of its own to take.
  if (imagen.GetBits() == nullptr) {
    error += "Image too large for a symbol: ";
    error += nom_fitx;
    return false;
  }
  // The old pixels go only now, after every check on the separately decoded image has passed.
  Dib.Deletea();
  Dib.Swap(imagen);
  Dib.Crea_Alphas_RightBottom();
  return true;
}

bool TDibIGyMask::Read_BMP(TFicheroZKV& f) {
  DString error;
  if (!Dib.Read_BMP_FicheroZKV(f, true, error, nullptr)) return false;
  Dib.Crea_Alphas_RightBottom();
  return true;
}

bool TDibIGyMask::Crea(int width, int height, int bpp, bool con_alpha) {
  if (!Dib.Crea(width, height, bpp)) return false;
  return !con_alpha || Dib.CreaAlphaBuffer();
}

int64_t TDibIGyMask::MemoriaUsada() { return nombre.memsize() + 8 + Dib.MemoriaUsada(); }
