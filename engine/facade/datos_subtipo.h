#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

class TStringNomFitx;

// One file subtype a file request offers: its extensions (without dot), its own start folder (empty:
// none) and its subtype id.
class QUORV_API TDatosSubtipo : public Vector<DString> {
 public:
  explicit TDatosSubtipo(int32_t id = 0) : Vector<DString>(5, 5), subtipo(id) {}

  DString carpeta;
  int32_t subtipo;
};

// The subtypes of one file request, in filter order.
class QUORV_API TVecDatosSubtipo : public VectorP<TDatosSubtipo> {
 public:
  TVecDatosSubtipo() : VectorP<TDatosSubtipo>(10, 10, true) {}

  // The index of the first entry with the id; -1 when none.
  int32_t Find_Subtipo(int32_t id) const;
  // The index of the first entry one of whose extensions is the name's; -1 when the name has no
  // extension or no entry matches.
  int32_t Find_By_Extension(TStringNomFitx const& nombre) const;
  // With two or more entries: puts in front an entry (id -1, the folder, one empty extension) that
  // stands for them all, and puts its filter before the filter text: "<name> (*.a,*.b)|*.A;*.B|".
  // A display text over 40 characters becomes the language's "all types" text. Fewer entries change
  // nothing.
  void Insert_All_Types(char const* nombre, DString& filtro, char const* carpeta);
};

// The folder a file-open request of the kind starts in: the folder of the last file chosen for that
// kind since the engine started (never stored), empty when none. Kinds outside 0..59 have none.
QUORV_API DString Get_Last_Open_Folder(int32_t tipo);
QUORV_API void Set_Last_Open_Folder(int32_t tipo, char const* carpeta);
inline constexpr int32_t kTiposPeticionFichero = 60;
