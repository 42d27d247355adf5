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

  // Appends the file type of the id with its extensions and start folder, and its filter to the text
  // ("description|*.A;*.B", after a "|" when the text is not empty). An id that no file type has
  // changes nothing.
  void Add_Subtipo(int32_t id, DString& filtro);
  // The track file types: TRK, IGC, then BTRK when opening, then GPX. Opening goes on with the other
  // readable track files and the plug-ins' track types, and with `combinado` an entry for them all.
  void Add_Track_Subtipos(DString& filtro, bool guardar, bool combinado);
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

// What a file request of the kind (0 to 56) offers: the file types appended to `subtipos` and their
// filters to `filtro` (some kinds put a fixed filter text in its place), the default extension, the
// start folder (where a file of the kind was last chosen, else the kind's own folder, else empty),
// the kind's extra text (the last track, for tracks) and the filter to preselect. `guardar`: the file
// is to be written, which offers only the writable types; `nombre` the proposed file name. A kind with
// no file types answers false and leaves every output as it was.
QUORV_API bool Describe_File_Kind(int32_t tipo, DString& filtro, DString& extension, DString& carpeta, DString& extra,
                                  bool guardar, TStringNomFitx const& nombre, TVecDatosSubtipo& subtipos,
                                  int32_t& preseleccion);

// The folder a file-open request of the kind starts in: the folder of the last file chosen for that
// kind since the engine started (never stored), empty when none. Kinds outside 0..59 have none.
QUORV_API DString Get_Last_Open_Folder(int32_t tipo);
QUORV_API void Set_Last_Open_Folder(int32_t tipo, char const* carpeta);
inline constexpr int32_t kTiposPeticionFichero = 60;
