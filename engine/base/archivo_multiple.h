#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"

// The multi-file packet archive: one file that holds many member files and an index of them, so that
// a name such as ...\pack.qskin\page.xml opens one member through TFicheroZKV as if it were a plain
// file. Only reading is provided.
//
// Layout (little-endian, offsets from the start of the file):
//   0   26 bytes  "QuorvGPS File Packet file" and a NUL
//   26  int32     version, 1
//   30  int64     index offset (10 or more)
//   index: int32 magic 0x5234AABB, int32 count, then per member: uint16 name length L, L characters
//          and a NUL, int64 record offset, int64 member size
//   record (anywhere): int64 size, int32 name length N, N characters (no NUL), then the member's data
// The index lookup ignores case; the record must hold the name exactly as asked for.

// One index entry in memory; its name is upper-cased when read.
struct QUORV_API TMIndexFile {
  DString nombre;
  int64_t offset = 0;
  int64_t tam = 0;

  bool operator<(TMIndexFile const& otro) const { return nombre < otro.nombre; }
  bool operator==(TMIndexFile const& otro) const { return nombre == otro.nombre; }
};

// The reader of one archive, and (through TArchivoMultipleReadR) the provider that the file object
// asks before every plain read-only opening. Cached archives stay open between member openings, in
// the process-wide list `openedMultipleFiles`, so that reading many members of one skin does not
// reopen and re-index it each time.
//
// Threads. The list, the cached archives and their use counts are guarded by one lock. A member that
// borrows a cached archive's file has it to itself: while it is borrowed, a further member of that
// archive is opened by the file object on a descriptor of its own and found in the provider's cached
// index, so every member reads at its own position and members of one archive may be
// read alternately or from several threads at once. Positions and sizes are 64-bit throughout.
class QUORV_API TArchivoMultipleRead : public TVirtualFatMultipleFiles {
 public:
  static constexpr int32_t kVersion = 1;
  static constexpr int32_t kMagicIndice = 0x5234AABB;
  static constexpr int64_t kMinOffsetIndice = 10;

  TArchivoMultipleRead();
  ~TArchivoMultipleRead() override;
  TArchivoMultipleRead(TArchivoMultipleRead const&) = delete;
  TArchivoMultipleRead& operator=(TArchivoMultipleRead const&) = delete;

  // ---- The provider's operations (the flag out-parameters are always false) ----

  // "btrk" and "bwpt" always; "hmap" and "qskin" when the file exists.
  bool Smell(TStringNomFitx const& path) override;
  // With the archive opened as a plain file: finds the member in the cached index of that archive, or
  // else in the index read from the file.
  bool Lee_Posiciones(TFicheroZKV& fichero, TStringNomFitx const& archivo, DString const& miembro,
                      int64_t& inicio, int64_t& tam, bool& flag, DString* error) override;
  // Serves "qskin", "btrk" and "bwpt" members from the cache: the member borrows the cached file.
  // False without `abortar` when the file object should open the archive itself ("hmap", or the
  // cached file is already lent to another member).
  bool OpenCachedFile(TStringNomFitx const& archivo, DString const& miembro, TFicheroZKV& fichero,
                      bool& abortar, bool& flag, DString* error) override;
  void CloseDuplicate(TStringNomFitx const& archivo) override;
  // A member of a cached archive; archives are not opened for this question.
  bool Verifica_Existencia_Archivo_2(TStringNomFitx const& nombre) override;
  // Appends archive + '\' + the stored name of every member, in index order, reading the records
  // through `fichero` (the archive opened as a plain file). False when the archive cannot be cached
  // or a record cannot be read.
  bool GetFileList(TFicheroZKV& fichero, TStringNomFitx const& archivo, Vector<TStringNomFitx>& lista) override;

  // ---- One archive ----

  // Opens the archive (stream back end for "qskin", handle back end otherwise) and reads its index.
  bool OpenMainCacheFile(TStringNomFitx const& archivo);
  // Reads the header and the index from the file's start. False, without a message, when the file is
  // not an archive or its index does not fit inside the file.
  bool Open(TFicheroZKV& fichero);
  // Finds the member in the index and, with a file, checks its record there. The member's data
  // starts at record offset + 12 + the name's length.
  bool Calcula_Offsets(TFicheroZKV* fichero, DString const& miembro, int64_t& inicio, int64_t& tam, bool& flag,
                       DString* error);
  // Releases one use of this cached archive.
  void CloseDuplicate2();
  // Closes the archive file when no member borrows it; whether it did.
  bool CloseFile2();

  TStringNomFitx const& Get_nom_cache() const { return nombre_; }
  int32_t Version() const { return version_; }
  int64_t Offset_Indice() const { return offset_indice_; }
  int32_t Num_Miembros() const { return indice_.Count(); }
  TMIndexFile const& Miembro(int32_t i) const { return indice_[i]; }
  int Usos() const { return usos_; }

 private:
  // The index entry of the name (upper-cased copy), or null.
  TMIndexFile const* Busca(DString const& miembro) const;
  bool OpenCachedFile2(DString const& miembro, TFicheroZKV& fichero, bool& abortar, bool& flag, DString* error);

  int32_t version_ = 0;
  int64_t offset_indice_ = 0;
  VectorPO<TMIndexFile> indice_;
  TFicheroZKV fichero_;
  TStringNomFitx nombre_;
  int usos_ = 0;
};

// The provider registered with the file object for the life of the engine.
class QUORV_API TArchivoMultipleReadR : public TArchivoMultipleRead {
 public:
  // Registers itself with TFicheroZKV::SetVirtualFat; the destructor clears the registration.
  TArchivoMultipleReadR();
  ~TArchivoMultipleReadR() override;

  // Creates the provider when none exists (the engine facade's constructor).
  static void CreateGlobals();
  // Destroys the provider and every cached archive (the facade's destructor). An archive that a member
  // still borrows leaves the cache but is kept, so that member reads on and closes safely; it is freed
  // when the process ends.
  static void DeleteGlobals();
  static TArchivoMultipleReadR* Provider();

  // The archives of `openedMultipleFiles` (diagnostics and tests): their count and names.
  static int32_t Num_Opened();
  static bool Is_Opened(TStringNomFitx const& archivo);
};
