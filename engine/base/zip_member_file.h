#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"

// Access to compressed data: zip members (through minizip), the regular files of a gzip-compressed tar
// archive (through zlib's gzip reader) and zlib blocks in memory.
//
// Zip member names are read as UTF-8 when the member is flagged so (general purpose bit 11) or when
// the name is valid UTF-8 holding at least one multi-byte character (as Info-ZIP writes names on
// Linux); any other name is in code page 1, the system's ANSI code page. Names asked for and names
// listed are in the program's code page.
//
// Every function closes the zip or gzip file and frees its buffers on each path. Failures answer
// false (0 members for Zip_For_Each_Member); where an error text is passed, it receives the reason
// with the archive's and the member's names. A file being extracted is written under its name plus
// ".$$$" and takes its name only once it is complete and whole, so a damaged member never replaces an
// existing file with part of itself; a ".$$$" left by an earlier run is removed first, never written
// through.

// Members are copied through a buffer of this size.
inline constexpr int32_t kZipBuffer = 256000;
// The in-memory walk hands over members below this size only.
inline constexpr int32_t kZipMaxMemoria = 1000000;

// One member in memory: the context, the zip's name, the member's name as stored, its size and data.
typedef void (*TZipMemberCallback)(void* contexto, char const* zip, char const* miembro, int tam, void const* datos);

// Extracts the member whose name, ignoring ASCII case, equals the file-name part of `miembro` (then
// its lower-cased form) to `salida`; with `primero_si_falta` the first member stands in for a missing
// one. Only stored and deflated members are read. True when the member was copied whole, as many bytes
// as its directory announces, and its CRC matched.
QUORV_API bool Zip_Extract_To_File(TStringNomFitx const& zip, TStringNomFitx const& miembro,
                                   TStringNomFitx const& salida, bool primero_si_falta, DString* error = nullptr);
// Hands every non-empty member below kZipMaxMemoria bytes, read whole and checked, to the callback;
// the number of members handed over. A damaged member is passed over (and named in the error text); a
// member of a method other than stored or deflated too, with a line in the common log.
QUORV_API int Zip_For_Each_Member(TStringNomFitx const& zip, void* contexto, TZipMemberCallback callback,
                                  DString* error = nullptr);
// Appends every member name; true when the whole directory was read.
QUORV_API bool Zip_List_Files(TStringNomFitx const& zip, Vector<DString>& lista, DString* error = nullptr);

// Extracts the regular files of a tar archive (gzip-compressed or plain) straight into `carpeta`, each
// under the file-name part of its stored name: folders inside the archive are not recreated, and
// empty files are not written. GNU long names and pax paths name the entry they precede; contiguous
// files count as regular. Sparse files (the old GNU entry with its extension headers, and the pax
// encodings) are passed over whole with a line in the common log, and other entries with their data.
// True when the archive's end was reached with every header's checksum right and the stream whole; a
// failed checksum ends the extraction with an error.
QUORV_API bool TarGz_Extract_All(TStringNomFitx const& archivo, TStringNomFitx const& carpeta,
                                 DString* error = nullptr);
inline bool Extract_Tar(TStringNomFitx const& archivo, TStringNomFitx const& carpeta) {
  return TarGz_Extract_All(archivo, carpeta);
}

// Inflates a zlib stream (RFC 1950, as zlib's compress makes it). `n_destino` is the destination's
// capacity on entry and the bytes produced on success; false (the length unchanged) when the stream is
// damaged or does not fit.
QUORV_API bool Desenzipa_MEM_MEM(void const* origen, uint32_t n_origen, void* destino, uint32_t& n_destino);
// The same; the packing method is not read (zlib is the only one).
QUORV_API bool Unzip_Block(int metodo, void const* origen, uint32_t n_origen, void* destino, uint32_t& n_destino);
// zlib's uncompress and compress with their result codes (Z_OK is 0); `n_destino` in and out.
QUORV_API int Zlib_Uncompress(void* destino, uint32_t* n_destino, void const* origen, uint32_t n_origen);
QUORV_API int Zlib_Compress(void* destino, uint32_t* n_destino, void const* origen, uint32_t n_origen);
// The destination capacity that compress always fits into.
QUORV_API uint32_t Zlib_Compress_Bound(uint32_t n_origen);

// A file missing from a folder, taken from a zip named like the folder (...\maps\f.bmp from
// ...\maps.zip): the member is extracted into a new private folder (made with mkdtemp) inside the
// temporary folder, under its own file name, and deleted with the object together with that folder.
class QUORV_API TZipMemberFile {
 public:
  // The setting "Temporal" of section "Directorios", read by whoever holds the engine's settings.
  using TLeeTemporal = DString (*)();

  // `permite_ext_zip`: a folder name without extension is looked for as a ".zip". `mantiene_nombre` is
  // taken for the callers' sake: members always keep their own names, each in a folder of its own.
  TZipMemberFile(TStringNomFitx const& nombre, bool permite_ext_zip = true, bool mantiene_nombre = false);
  ~TZipMemberFile();
  TZipMemberFile(TZipMemberFile const&) = delete;
  TZipMemberFile& operator=(TZipMemberFile const&) = delete;

  // Where the temporary folder comes from; without a source (or with an empty value) it is the
  // program folder's "con".
  static void Set_Lee_Temporal(TLeeTemporal funcion);
  // The folder new private folders are made in.
  static TStringNomFitx Carpeta_Temporal();

  bool extraido = false;
  bool borrar_al_destruir = true;
  // Full name of the extracted file.
  TStringNomFitx nom_extraido;
  // The zip's full name, a '\' and the member's name (once extracted).
  TStringNomFitx nom_en_zip;
  // The zip's file name, without folder.
  TStringNomFitx nom_zip;

 private:
  TStringNomFitx carpeta_;
};
