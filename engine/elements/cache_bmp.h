#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"
#include "engine/graphics/images/dib_ig_y_mask.h"

class TstringConfig;

// One cached bitmap: the full path without extension as its key, the bitmap (named with the full
// path and extension) and the base name as it was given.
class QUORV_API TElemDibCache {
 public:
  TStringNomFitx clave;
  TDibIGyMask bitmap;
  DString nombre_base;
  DString spare;
};

// One entry of the symbol index: the symbol's name without folder and extension, and the name with
// extension of the set file that holds it, both upper-cased.
class QUORV_API TIndexBMP {
 public:
  DString nombre;
  DString conjunto;
};

// The engine-wide cache of the symbols and icons that elements share. Each image file is loaded once
// and kept for the life of the engine, so a bitmap handed out stays valid; symbols are found by name in
// the symbol sets of the program's "symbols" folder (zip archives of image files). Readers on the
// slow-process thread and the UI thread both use it, so its lists are guarded by a lock.
class QUORV_API TCacheBMP {
 public:
  TCacheBMP() = default;
  TCacheBMP(TCacheBMP const&) = delete;
  TCacheBMP& operator=(TCacheBMP const&) = delete;

  static TCacheBMP& Global();

  // The cached bitmap of an image file, loaded on first use; a name without extension is tried as
  // ".png", then ".bmp". With `solo_cache` only what is cached already. Null when it cannot be had.
  TDibIGyMask* Load_DIB_File(TStringNomFitx const& nombre, bool solo_cache);
  // A symbol by name: an absolute path is loaded as it is; otherwise the symbol of that name (without
  // folder and extension) in the preferred set (setting "IconosBalizas_Combo_2"), else in any set.
  TDibIGyMask* Find_Symbol(TStringNomFitx const& nombre);
  TDibIGyMask* Find_Symbol(char const* nombre) { return Find_Symbol(TStringNomFitx(nombre)); }
  TDibIGyMask* Load_Symbol_File(char const* conjunto, char const* nombre);
  // The set's name with extension "zip" in the program's "symbols" folder.
  TStringNomFitx Symbol_Set_Path(char const* conjunto) const;
  // Indexes the members of every zip set of the "symbols" folder that has no packed twin (".qbmp").
  void Build_Symbol_Index();
  // Forgets the index (the sets changed); the bitmaps stay.
  void Olvida_Indice();
  DString Error() const;

  // "IconosBalizas_Combo_2" of section "Directorios" ("default.zip"); null goes back to the engine's own.
  static void Bind_Setting(TstringConfig* conjunto_preferido);

 private:
  TDibIGyMask* Busca(TStringNomFitx const& clave);
  TDibIGyMask* Carga(TStringNomFitx const& nombre);

  mutable TCriticalSection seccion_;
  VectorP<TElemDibCache> bitmaps_{0, 100, true};
  VectorP<TIndexBMP> indice_{0, 300, true};
  bool indice_hecho_ = false;
  DString error_;
};
