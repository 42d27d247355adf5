/*
 * Reads archives that pack many members into one file and lends those members out as ordinary
 * files. Open checks the header and loads the index, Busca finds a member in it, and
 * Calcula_Offsets turns the entry into the start and size of the member's data. OpenCachedFile
 * goes through a process-wide list of open archives, duplicates the archive's file for the member
 * and confines it to that range; CloseDuplicate ends the loan. The static operations hold one
 * shared lock whenever they touch the list. TArchivoMultipleReadR registers itself with
 * TFicheroZKV as its virtual file system.
 */
#include "engine/base/archivo_multiple.h"

#include <cstring>
#include <memory>

#include "engine/base/thread_zkv.h"

namespace {

// 25 characters and the closing NUL, which is stored too, make the 26 bytes. The int32 version
// follows at 26, the int64 index offset at 30, and the header ends at 38.
constexpr char kFirma[] = "QuorvGPS File Packet file";
constexpr int kBytesFirma = 26;
constexpr int64_t kPosVersion = 26;
constexpr int64_t kPosOffsetIndice = 30;
constexpr int64_t kBytesCabecera = 38;
// Record head: int64 size and int32 name length.
constexpr int64_t kBytesCabeceraRegistro = 12;
// The smallest index entry: a 2-byte length, the NUL of an empty name and two int64.
constexpr int64_t kMinBytesEntrada = 19;
constexpr int32_t kVentana = 65536;

// Reads a file at explicit 64-bit positions through a window, so that an index of thousands of
// entries costs a few reads; nothing is read beyond the file's size.
class TLectorPosicionado {
 public:
  TLectorPosicionado(TFicheroZKV& fichero, int64_t tam) : fichero_(fichero), tam_(tam) {}

  int64_t Tam() const { return tam_; }
  int64_t Pos() const { return pos_; }
  void Posiciona(int64_t pos) { pos_ = pos; }

  // Reads exactly n bytes or returns false, in which case the position may already have moved. The
  // limit is tested by subtraction, so a huge n cannot overflow, and a position beyond the end
  // leaves a negative remainder that refuses the read. A read may span windows: 8 bytes at 65532,
  // with a window loaded at 0, take 4 bytes, reload at 65536 and take the other 4.
  bool Lee(void* destino, int64_t n) {
    if (n < 0 || pos_ < 0 || n > tam_ - pos_) return false;
    char* d = static_cast<char*>(destino);
    while (n > 0) {
      if (pos_ < ini_ || pos_ >= ini_ + len_) {
        if (!Carga(pos_)) return false;
      }
      int64_t hay = ini_ + len_ - pos_;
      int64_t toma = hay < n ? hay : n;
      std::memcpy(d, ventana_.get() + (pos_ - ini_), static_cast<size_t>(toma));
      d += toma;
      n -= toma;
      pos_ += toma;
    }
    return true;
  }

  template <class T>
  bool Lee_Entero(T& valor) {
    // The file holds integers with the lowest byte first. Assembling them from the top byte down
    // gives the same value on any host: the hex bytes 26 00 00 00 become 38. The final cast
    // restores the sign, so four FF bytes read as int32 are -1.
    unsigned char b[sizeof(T)];
    if (!Lee(b, sizeof(T))) return false;
    uint64_t v = 0;
    for (int i = static_cast<int>(sizeof(T)) - 1; i >= 0; --i) v = (v << 8) | b[i];
    valor = static_cast<T>(v);
    return true;
  }

 private:
  // Starts the window exactly at pos and shortens it near the end of the file. After a failure
  // len_ is 0, so no stale bytes can be served and the next read loads again.
  bool Carga(int64_t pos) {
    if (!ventana_) ventana_.reset(new char[kVentana]);
    int64_t n = tam_ - pos < kVentana ? tam_ - pos : kVentana;
    fichero_.Posicionate64(pos);
    if (n <= 0 || !fichero_.LeeBytes(ventana_.get(), static_cast<int>(n))) {
      len_ = 0;
      return false;
    }
    ini_ = pos;
    len_ = n;
    return true;
  }

  // Borrowed, not owned. Each load moves this file's own position, so nobody else may be reading
  // through the same object meanwhile.
  TFicheroZKV& fichero_;
  int64_t tam_;
  int64_t pos_ = 0;
  int64_t ini_ = 0;
  int64_t len_ = 0;
  std::unique_ptr<char[]> ventana_;
};

// Both sides are already in upper case when Open sorts, so the order ignores the case in which
// members were packed.
int Compara_Entradas(TMIndexFile const* a, TMIndexFile const* b, void* /*contexto*/) {
  return a->nombre.Strcmp(b->nombre.c_ptr());
}

// Replaces the caller's text, whereas Anyade adds to it. Both accept a null error, which lets
// callers decline the message.
void Asigna(DString* error, char const* texto) {
  if (error != nullptr) *error = texto;
}

void Anyade(DString* error, char const* texto) {
  if (error != nullptr) *error += texto;
}

bool Es_Cacheable(TStringNomFitx const& archivo) {
  return archivo.es_extension("qskin") || archivo.es_extension("btrk") || archivo.es_extension("bwpt");
}

// ---- The process-wide cache ----

TCriticalSection& Seccion() {
  // Built at first use, so it does not depend on the order in which static objects of different
  // source files are initialised.
  static TCriticalSection seccion;
  return seccion;
}

// `openedMultipleFiles`, owning its archives.
VectorP<TArchivoMultipleRead>& Abiertos() {
  static VectorP<TArchivoMultipleRead> abiertos(3, 3, true);
  return abiertos;
}

// Archives that DeleteGlobals found still lent to an open member: freeing them would leave that
// member reading through a freed back end, so they live on, unlisted, until the process ends.
VectorP<TArchivoMultipleRead>& Retirados() {
  static VectorP<TArchivoMultipleRead> retirados(3, 3, true);
  return retirados;
}

// Created and deleted only under the lock; null before CreateGlobals and after DeleteGlobals.
TArchivoMultipleReadR* g_proveedor = nullptr;

// Under the lock.
TArchivoMultipleRead* Busca_Abierto(TStringNomFitx const& archivo) {
  VectorP<TArchivoMultipleRead>& abiertos = Abiertos();
  for (int32_t i = 0; i < abiertos.Count(); ++i) {
    if (abiertos.Exists(i) && abiertos[i].Get_nom_cache() == archivo) return &abiertos[i];
  }
  return nullptr;
}

// Under the lock: the cached archive, added when it is not there yet; null when it cannot be opened.
TArchivoMultipleRead* Busca_O_Anyade(TStringNomFitx const& archivo) {
  TArchivoMultipleRead* cacheado = Busca_Abierto(archivo);
  if (cacheado != nullptr) return cacheado;
  VectorP<TArchivoMultipleRead>& abiertos = Abiertos();
  // Archives no member borrows make room for the new one, so at most two idle archives stay open.
  if (abiertos.Count() >= 2) {
    // Backwards, so that a deletion does not shift the entries still to be visited. Every idle
    // archive goes, not just one: with two idle ones the list is emptied before the new one is
    // added. Lent archives stay, so the list can grow past two.
    for (int32_t i = abiertos.Count() - 1; i >= 0; --i) {
      if (abiertos.Exists(i) && abiertos[i].Usos() < 1) {
        abiertos[i].CloseFile2();
        abiertos.Delete_At(i);
      }
    }
  }
  // The unique_ptr frees the object if the open fails; release hands it to the list, which owns
  // its archives.
  std::unique_ptr<TArchivoMultipleRead> nuevo(new TArchivoMultipleRead());
  if (!nuevo->OpenMainCacheFile(archivo)) return nullptr;
  cacheado = nuevo.get();
  abiertos.Insert(nuevo.release());
  return cacheado;
}

}  // namespace

// ---- One archive ----

TArchivoMultipleRead::TArchivoMultipleRead() : indice_(100, 100, true) {}

TArchivoMultipleRead::~TArchivoMultipleRead() = default;

// Replaces the whole index. version_ and offset_indice_ are set only at the very end, so they stay
// 0 after any failure.
bool TArchivoMultipleRead::Open(TFicheroZKV& fichero) {
  indice_.Clear(true);
  version_ = 0;
  offset_indice_ = 0;
  TLectorPosicionado lector(fichero, fichero.FileSize64());
  char firma[kBytesFirma + 1];
  if (!lector.Lee(firma, kBytesFirma)) return false;
  firma[kBytesFirma] = 0;
  if (std::strcmp(firma, kFirma) != 0) return false;
  int32_t version = 0;
  int64_t offset = 0;
  lector.Posiciona(kPosVersion);
  if (!lector.Lee_Entero(version)) return false;
  lector.Posiciona(kPosOffsetIndice);
  if (!lector.Lee_Entero(offset)) return false;
  if (version != kVersion || offset < kMinOffsetIndice) return false;
  lector.Posiciona(offset);
  int32_t magic = 0;
  // The number of entries may not exceed the bytes left divided by 19: with 100 bytes left, 5
  // entries pass and 6 are refused.
  int32_t n = 0;
  if (!lector.Lee_Entero(magic) || magic != kMagicIndice || !lector.Lee_Entero(n)) return false;
  // A count that the rest of the file cannot hold is a damaged index, not a reason to allocate.
  if (n < 0 || n > (lector.Tam() - lector.Pos()) / kMinBytesEntrada) return false;
  int64_t tam_archivo = lector.Tam();
  for (int32_t i = 0; i < n; ++i) {
    uint16_t longitud = 0;
    if (!lector.Lee_Entero(longitud)) return false;
    std::unique_ptr<TMIndexFile> entrada(new TMIndexFile());
    // longitud leaves out the NUL that the index stores after the name, hence one more byte for
    // buffer and read. The sum is done in int, so 65535 + 1 does not wrap. Writing the terminator
    // afterwards ends the string whatever that byte was.
    char* texto = entrada->nombre.pcharF(longitud + 1);
    if (!lector.Lee(texto, longitud + 1)) return false;
    texto[longitud] = 0;
    // offset points to the member's record head, not to its data. The size is compared with what
    // remains after offset, not added to it, so large values cannot overflow. The head and name
    // are not counted here; Calcula_Offsets allows for them.
    if (!lector.Lee_Entero(entrada->offset) || !lector.Lee_Entero(entrada->tam)) return false;
    // Every member must lie inside the file.
    if (entrada->offset < kBytesCabecera || entrada->offset > tam_archivo || entrada->tam < 0 ||
        entrada->tam > tam_archivo - entrada->offset) {
      indice_.Clear(true);
      return false;
    }
    // Only the index copy is changed to upper case; the record in the file keeps its own spelling,
    // which Calcula_Offsets and GetFileList read.
    entrada->nombre.A_Mayusculas();
    indice_.Add(entrada.release(), indice_.Count());
  }
  indice_.QuickSort(0, indice_.Count() - 1, Compara_Entradas, nullptr);
  version_ = version;
  offset_indice_ = offset;
  return true;
}

// Looks a member up without regard to case. Insert_Position also gives a place for a name that is
// absent, possibly one past the end, so range and equality are both checked. The result points
// into indice_ and is lost when the index is cleared.
TMIndexFile const* TArchivoMultipleRead::Busca(DString const& miembro) const {
  TMIndexFile clave;
  clave.nombre = miembro;
  clave.nombre.A_Mayusculas();
  int32_t s = indice_.Insert_Position(&clave);
  if (s < 0 || s >= indice_.Count() || !(indice_[s] == clave)) return nullptr;
  return &indice_[s];
}

// Finds the range of a member's data; inicio and tam are written only on success. With a file, the
// record head is compared with the index first; with a null fichero the index alone decides. The
// data follows a 12-byte head and the name: a record at 38 for a 6-character name has its data at
// 38 + 12 + 6 = 56.
bool TArchivoMultipleRead::Calcula_Offsets(TFicheroZKV* fichero, DString const& miembro, int64_t& inicio,
                                           int64_t& tam, bool& flag, DString* error) {
  flag = false;
  TMIndexFile const* entrada = Busca(miembro);
  if (entrada == nullptr) {
    Asigna(error, "File Not found in MultipleFile");
    return false;
  }
  int64_t longitud = miembro.strlen();
  if (fichero != nullptr) {
    TLectorPosicionado lector(*fichero, fichero->FileSize64());
    lector.Posiciona(entrada->offset);
    int64_t tam_registro = -1;
    if (!lector.Lee_Entero(tam_registro) || tam_registro != entrada->tam) {
      Asigna(error, "File size error 1 in MultipleFile");
      return false;
    }
    int32_t longitud_registro = -1;
    if (!lector.Lee_Entero(longitud_registro) || longitud_registro != longitud) {
      Asigna(error, "File size error 2 in MultipleFile");
      return false;
    }
    // Compared byte for byte, so with a file the requested name must also match the record's upper
    // and lower case, although the index lookup ignores it. The record stores this name without a
    // NUL.
    std::unique_ptr<char[]> nombre(new char[static_cast<size_t>(longitud) + 1]);
    if (!lector.Lee(nombre.get(), longitud) ||
        std::memcmp(nombre.get(), miembro.c_str(), static_cast<size_t>(longitud)) != 0) {
      Asigna(error, "File name error in MultipleFile");
      return false;
    }
    // The data the record announces must be there: a cut archive is a size error, not a short read.
    if (entrada->tam > lector.Tam() - lector.Pos()) {
      Asigna(error, "File size error 1 in MultipleFile");
      return false;
    }
  }
  inicio = entrada->offset + kBytesCabeceraRegistro + longitud;
  tam = entrada->tam;
  return true;
}

// Drops whatever file was held before. nombre_ is set only once the index is loaded, so after a
// failure the object has no name and a closed file.
bool TArchivoMultipleRead::OpenMainCacheFile(TStringNomFitx const& archivo) {
  fichero_.Cierra();
  nombre_.Vacia();
  int modo = archivo.es_extension("qskin") ? (FZKV_READ | FZKV_BINARY) : (FZKV_HANDLE | FZKV_BINARY | FZKV_READ);
  if (!fichero_.Abre(archivo, modo)) return false;
  if (!Open(fichero_)) {
    fichero_.Cierra();
    return false;
  }
  nombre_ = archivo;
  return true;
}

// A false result has two meanings. If the archive is already lent, abortar keeps the value the
// caller gave it; a missing member or a failed duplicate sets it to true. Run under the lock,
// since usos_ has no protection of its own.
bool TArchivoMultipleRead::OpenCachedFile2(DString const& miembro, TFicheroZKV& fichero, bool& abortar, bool& flag,
                                           DString* error) {
  // The file is lent to one member at a time: a member sharing it with another would read at the
  // other's position.
  if (usos_ >= 1) return false;
  int64_t inicio = 0;
  int64_t tam = 0;
  // Checks the record through fichero_ itself and so moves its position, one more reason for the
  // test of usos_ to come first.
  if (!Calcula_Offsets(&fichero_, miembro, inicio, tam, flag, error)) {
    abortar = true;
    return false;
  }
  if (!fichero.CreateDuplicate(fichero_, nombre_)) {
    Asigna(error, "Error in MultipleFile,CreateDuplicate");
    abortar = true;
    return false;
  }
  // Confines the duplicate to the member's bytes. The loan is counted only now that nothing more
  // can fail, and each success needs one CloseDuplicate.
  fichero.SetOffsets(inicio, tam);
  ++usos_;
  return true;
}

void TArchivoMultipleRead::CloseDuplicate2() {
  if (usos_ > 0) --usos_;
}

// Refuses while a member is lent, because that member's file is a duplicate of this one.
bool TArchivoMultipleRead::CloseFile2() {
  if (usos_ >= 1) return false;
  fichero_.Cierra();
  return true;
}

// ---- The provider's operations ----

bool TArchivoMultipleRead::Smell(TStringNomFitx const& path) {
  // For btrk and bwpt the extension alone is enough; hmap and qskin must also exist as a file.
  if (path.es_extension("btrk") || path.es_extension("bwpt")) return true;
  if (path.es_extension("hmap") || path.es_extension("qskin")) return path.Verifica_Existencia_Archivo();
  return false;
}

// Finds a member for a caller that has the archive open itself. A cached index is used if there is
// one; otherwise the index is read from the caller's file into a temporary object and not kept.
bool TArchivoMultipleRead::Lee_Posiciones(TFicheroZKV& fichero, TStringNomFitx const& archivo,
                                          DString const& miembro, int64_t& inicio, int64_t& tam, bool& flag,
                                          DString* error) {
  flag = false;
  {
    // An archive of the cache (its file lent to another member) has its index in memory already; the
    // member's record is still checked through this file's own descriptor.
    TCriticalSectionLock lock(&Seccion(), true);
    TArchivoMultipleRead* cacheado = Busca_Abierto(archivo);
    if (cacheado != nullptr) return cacheado->Calcula_Offsets(&fichero, miembro, inicio, tam, flag, error);
  }
  // The lock ended with the block above, so reading a long index here does not hold up other
  // threads; only local objects and the caller's file are involved.
  TArchivoMultipleRead lector;
  fichero.Posicionate64(0);
  if (!lector.Open(fichero)) {
    // An empty text with a false result means the archive's index could not be read; a problem
    // with the member leaves a message.
    if (error != nullptr) error->Vacia();
    return false;
  }
  return lector.Calcula_Offsets(&fichero, miembro, inicio, tam, flag, error);
}

// Lends a member from the cache, opening the archive if needed. A wrong extension or an archive
// already lent returns false with abortar false, while an archive that cannot be opened sets it to
// true. The lock covers the search, the opening and the loan, so two threads cannot both take the
// same archive.
bool TArchivoMultipleRead::OpenCachedFile(TStringNomFitx const& archivo, DString const& miembro,
                                          TFicheroZKV& fichero, bool& abortar, bool& flag, DString* error) {
  abortar = false;
  flag = false;
  if (!Es_Cacheable(archivo)) {
    Anyade(error, " Wrong extension for multiple file");
    return false;
  }
  TCriticalSectionLock lock(&Seccion(), true);
  TArchivoMultipleRead* cacheado = Busca_O_Anyade(archivo);
  if (cacheado == nullptr) {
    Anyade(error, " Error adding file to openedMultipleFiles");
    abortar = true;
    return false;
  }
  return cacheado->OpenCachedFile2(miembro, fichero, abortar, flag, error);
}

// The archive's name is enough, as it has at most one member on loan. The archive stays in the
// list, idle, until Busca_O_Anyade makes room or DeleteGlobals runs. An unlisted name is ignored.
void TArchivoMultipleRead::CloseDuplicate(TStringNomFitx const& archivo) {
  TCriticalSectionLock lock(&Seccion(), true);
  TArchivoMultipleRead* cacheado = Busca_Abierto(archivo);
  if (cacheado != nullptr) cacheado->CloseDuplicate2();
}

// Treats the folder part of the path as the archive and the last part as the member. The answer
// comes from memory alone: if the archive is not in the cache the result is false, and nothing is
// opened to find out.
bool TArchivoMultipleRead::Verifica_Existencia_Archivo_2(TStringNomFitx const& nombre) {
  TStringNomFitx archivo = nombre.npath();
  DString miembro(nombre.nom_fitx_ext());
  TCriticalSectionLock lock(&Seccion(), true);
  TArchivoMultipleRead* cacheado = Busca_Abierto(archivo);
  return cacheado != nullptr && cacheado->Busca(miembro) != nullptr;
}

// Appends the full path of every member to lista, in index order. The names are read from the
// records because the index has them only in upper case, and through the caller's file because the
// cached one may be lent. If a record cannot be read, the names already added stay in lista.
bool TArchivoMultipleRead::GetFileList(TFicheroZKV& fichero, TStringNomFitx const& archivo,
                                       Vector<TStringNomFitx>& lista) {
  TCriticalSectionLock lock(&Seccion(), true);
  TArchivoMultipleRead* cacheado = Busca_O_Anyade(archivo);
  if (cacheado == nullptr) return false;
  TLectorPosicionado lector(fichero, fichero.FileSize64());
  for (int32_t i = 0; i < cacheado->indice_.Count(); ++i) {
    TMIndexFile const& entrada = cacheado->indice_[i];
    lector.Posiciona(entrada.offset);
    int64_t tam = 0;
    int32_t longitud = 0;
    if (!lector.Lee_Entero(tam) || !lector.Lee_Entero(longitud)) return false;
    // Checked before the buffer is requested, so a damaged length cannot cause a huge allocation.
    if (longitud < 0 || longitud > lector.Tam() - lector.Pos()) return false;
    DString guardado;
    char* texto = guardado.pcharF(longitud + 1);
    if (!lector.Lee(texto, longitud)) return false;
    texto[longitud] = 0;
    TStringNomFitx completo;
    completo.Set_Path_y_Fitx(archivo.c_str(), guardado.c_str());
    lista.Add(&completo);
  }
  return true;
}

// ---- The registered provider ----

TArchivoMultipleReadR::TArchivoMultipleReadR() { TFicheroZKV::SetVirtualFat(this); }

TArchivoMultipleReadR::~TArchivoMultipleReadR() {
  // Unregisters only itself; a provider registered later by someone else is left in place.
  if (TFicheroZKV::GetVirtualFat() == this) TFicheroZKV::SetVirtualFat(nullptr);
}

// Repeated calls do nothing. The constructor does the registration, so no further step is needed.
void TArchivoMultipleReadR::CreateGlobals() {
  TCriticalSectionLock lock(&Seccion(), true);
  if (g_proveedor == nullptr) g_proveedor = new TArchivoMultipleReadR();
}

// The provider goes first, which unregisters it before the list is taken apart. Lent archives are
// then moved to Retirados, and what remains is freed. CloseDuplicate searches only the open list,
// so it no longer finds a retired archive.
void TArchivoMultipleReadR::DeleteGlobals() {
  TCriticalSectionLock lock(&Seccion(), true);
  delete g_proveedor;
  g_proveedor = nullptr;
  VectorP<TArchivoMultipleRead>& abiertos = Abiertos();
  for (int32_t i = abiertos.Count() - 1; i >= 0; --i) {
    if (abiertos.Exists(i) && abiertos[i].Usos() >= 1) {
      TArchivoMultipleRead* prestado = &abiertos[i];
      // Takes the archive out without freeing it, since the lent member still needs it. The loop
      // runs backwards so that removals do not shift entries not yet visited.
      abiertos.Remove_At(i);
      Retirados().Insert(prestado);
    }
  }
  abiertos.Clear(true);
}

// The lock covers only the reading of the pointer; the provider itself lives until DeleteGlobals.
TArchivoMultipleReadR* TArchivoMultipleReadR::Provider() {
  TCriticalSectionLock lock(&Seccion(), true);
  return g_proveedor;
}

// Counts lent and idle archives alike, but not the retired ones.
int32_t TArchivoMultipleReadR::Num_Opened() {
  TCriticalSectionLock lock(&Seccion(), true);
  return Abiertos().Count();
}

// True only for the moment of the call, since another thread may evict the archive once the lock
// is released.
bool TArchivoMultipleReadR::Is_Opened(TStringNomFitx const& archivo) {
  TCriticalSectionLock lock(&Seccion(), true);
  return Busca_Abierto(archivo) != nullptr;
}
