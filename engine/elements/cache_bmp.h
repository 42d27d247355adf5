#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"
#include "engine/elements/campos.h"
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
// and kept for the life of the engine, so a bitmap handed out stays valid until the engine ends;
// symbols are found by name in the symbol sets of the program's "symbols" folder, zip archives of
// image files or packed ".qbmp" sets.
//
// Readers on the slow-process thread and the UI thread both use it. One lock guards the bitmap list,
// the index, the engine images and the last error text; files are read and decoded outside it and
// looked up again before they are appended, so two threads asking for one image get one entry and a
// reader's load never holds up painting.
class QUORV_API TCacheBMP {
 public:
  TCacheBMP() = default;
  TCacheBMP(TCacheBMP const&) = delete;
  TCacheBMP& operator=(TCacheBMP const&) = delete;

  static TCacheBMP& Global();

  // The cached bitmap of an image file, loaded on first use; a name without extension is tried as
  // ".png", then ".bmp". With `solo_cache` only what is cached already. Null when it cannot be had
  // (the error text says why).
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
  // Forgets the index and which engine images were missing (the sets changed); the bitmaps stay.
  void Olvida_Indice();

  // Loads every symbol of a set at once: from its packed twin (".qbmp") when that exists, else from the
  // zip. A set loaded before is not loaded again. A symbol of a packed set is cached under the set's
  // path without extension joined with its name; a member of a zip under the zip's path joined with the
  // member's name. False when nothing could be loaded (the error text says why).
  bool Preload_Symbol_Set(TStringNomFitx const& conjunto);
  // The packed branch alone, for a folder of icons: the sheet is the folder's path with extension
  // "qbmp"; nothing without that file.
  bool Load_Icon_Sheet(TStringNomFitx const& carpeta);
  // Adds an image held in memory as `carpeta` joined with `nombre`; an image of that name cached already
  // stays. False when the data is no image.
  bool Add_Image_From_Memory(char const* carpeta, char const* nombre, int32_t tam, void const* datos);

  // Appends the members of the set's zip, sorted by name without case, as values numbered from 1:
  // the member's path inside the zip with `rutas_completas`, else its name without extension. The
  // number of members.
  int32_t List_Symbols(char const* conjunto, VectorP<TValCampo>& lista, bool rutas_completas);
  // The sets of the settings "IconosBalizas_Combo_2" (after a value 0 for "no symbol", counted),
  // "dir_icons_movingmap_3" and "CouseTrackIcons_3".
  int32_t List_Waypoint_Symbols(VectorP<TValCampo>& lista, bool rutas_completas);
  int32_t List_MovingMap_Icons(VectorP<TValCampo>& lista, bool rutas_completas);
  int32_t List_Course_Icons(VectorP<TValCampo>& lista, bool rutas_completas);
  int32_t List_CourseTrack_Icons(VectorP<TValCampo>& lista, bool rutas_completas) {
    return List_Course_Icons(lista, rutas_completas);
  }
  // The preferred set's name as the setting holds it.
  static DString Preferred_Set();

  // The engine's own images of "symbols\internal", loaded on first use and remembered (a missing one
  // too: it is not looked for again).
  TDibIGyMask* Shortcut_Bitmap();
  TDibIGyMask* Tunnel_Bitmap();
  TDibIGyMask* Track_Point_Bitmap();
  // The "over" and "selected" markers of waypoints, or of other points.
  TDibIGyMask* Over_Bitmap(bool baliza);
  TDibIGyMask* Selected_Bitmap(bool baliza);
  TDibIGyMask* Tunnel_Symbol() { return Tunnel_Bitmap(); }
  TDibIGyMask* Track_Point_Symbol() { return Track_Point_Bitmap(); }
  // Variant 0 for points, 1 for waypoints.
  TDibIGyMask* Over_Symbol(int32_t variante) { return Over_Bitmap(variante == 1); }
  TDibIGyMask* Selected_Symbol(int32_t variante) { return Selected_Bitmap(variante == 1); }

  // Bytes held: the object, each cached entry with its bitmap and names, each index entry with its names.
  int32_t Memory_Size();
  DString Error() const;

  // The settings of section "Directorios": "IconosBalizas_Combo_2" ("default.zip"),
  // "dir_icons_movingmap_3" ("movingmap.zip"), "CouseTrackIcons_3" ("garmin_edge.zip"); null goes
  // back to the engine's own.
  static void Bind_Setting(TstringConfig* conjunto_preferido);
  static void Bind_Icon_Settings(TstringConfig* iconos_movingmap, TstringConfig* iconos_course);

 private:
  enum KInterna { kShortcut, kTunnel, kPuntTrack, kPOver, kWOver, kPSelected, kWSelected, kNumInternas };

  // Under the lock.
  TDibIGyMask* Busca(TStringNomFitx const& clave);
  // Appends a loaded entry unless one of its key came first; the entry that stands. Under the lock.
  TDibIGyMask* Anyade(TElemDibCache* entrada);
  TDibIGyMask* Carga(TStringNomFitx const& nombre);
  bool Carga_Empaquetado(TStringNomFitx const& qbmp);
  bool Zip_Cargado(TStringNomFitx const& zip);
  TDibIGyMask* Interna(KInterna cual);
  void Pon_Error(DString const& texto);

  mutable TCriticalSection seccion_;
  VectorP<TElemDibCache> bitmaps_{0, 100, true};
  VectorP<TIndexBMP> indice_{0, 300, true};
  bool indice_hecho_ = false;
  DString error_;
  // The file names of the zip sets preloaded whole. A symbol looked up alone in a set does not make the
  // set loaded: its other members would never be preloaded.
  Vector<DString> zips_precargados_{0, 10};
  TDibIGyMask* internas_[kNumInternas] = {};
  bool internas_pedidas_[kNumInternas] = {};
};
