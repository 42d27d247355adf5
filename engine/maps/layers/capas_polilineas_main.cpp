/*
 * Reads and writes the block that holds a layer set, in a file of its own or inside a map file,
 * and manages the sets that several maps share. A block is a version number, from version 18 a
 * size and a shared name, from 16 a language list, then the set record handled by the base class.
 * Read_Shared_Layer_Block tries a listed set first, then the shared file, then the block itself.
 * The list counts uses: Take, Add_Use and Add_Or_Take add one, Release drops one, and Prune
 * removes the sets left without any.
 */
#include "engine/maps/layers/capas_polilineas_main.h"

#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/elements/cache_bmp.h"
#include "engine/maps/layers/lector_capas.h"

namespace {

// The block header: from version 18 its size and shared name, from 16 the language list. The file
// stands at the set record afterwards.
bool Lee_Cabecera(TFicheroZKV& f, DString& error, TSeleccionIdiomaCapas& seleccion, int64_t* fin_bloque,
                  DString* nombre) {
  int64_t const inicio = f.PosActual64();
  TLectorCapas r(f);
  int32_t const h = r.I32();
  if (r.Fallo()) {
    error = TCapasPolilineas::kErrorCorrupto;
    return false;
  }
  // Before version 16 there is no header, and the number just read belongs to the set record, so
  // the file goes back for Read_Binary to read it again.
  if (h < 16) {
    f.Posicionate64(inicio);
    return true;
  }
  if (h >= 18) {
    int32_t const tam = r.I32();
    if (r.Fallo() || tam < 0 || tam > r.Resto()) {
      error = TCapasPolilineas::kErrorCorrupto;
      return false;
    }
    if (fin_bloque != nullptr) *fin_bloque = f.PosActual64() + tam;
    DString const compartido = r.Str();
    if (nombre != nullptr) *nombre = compartido;
  }
  DString const lista = r.Str();
  if (r.Fallo()) {
    error = TCapasPolilineas::kErrorCorrupto;
    return false;
  }
  Select_Layer_Language(seleccion, lista.c_str());
  return true;
}

bool Lee_Bloque(TCapasPolilineas& set, TFicheroZKV& f, DString& error, char const* carpeta,
                TSeleccionIdiomaCapas& seleccion) {
  TStringNomFitx hoja(carpeta != nullptr ? carpeta : "");
  if (!hoja.IsEmpty()) TCacheBMP::Global().Load_Icon_Sheet(hoja);
  if (!Lee_Cabecera(f, error, seleccion, nullptr, nullptr)) return false;
  return set.Read_Binary(f, error, carpeta, seleccion);
}

bool Extension_Capas(TStringNomFitx const& nombre, DString& error) {
  if (nombre.es_extension(kExtensionCapasBinarias)) return true;
  error = TIdiomaDefGPS::Texto('K', 24);
  error << " " << nombre.c_str();
  return false;
}

// A shared name the engine may read and write beside its map: a bare "*.qlayb" file name.
bool Nombre_Compartido_Valido(DString const& nombre) {
  // The name comes out of the map file and is joined to that map's folder, so separators, a colon
  // and ".." are refused to keep the path there: "roads.qlayb" passes, "../roads.qlayb" does not.
  if (nombre.IsEmpty() || nombre.strchrs("\\/:") >= 0 || nombre.strstr("..") >= 0) return false;
  return TStringNomFitx(nombre).es_extension(kExtensionCapasBinarias);
}

}  // namespace

// ---- TCapasPolilineas ----

bool TCapasPolilineas::Read_Binary_File(TStringNomFitx const& nombre, DString& error, char const* carpeta) {
  if (!Extension_Capas(nombre, error)) return false;
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_READ | FZKV_BINARY)) {
    error.Dsprintf(TIdiomaDefGPS::Formato('E', 50, "%s", "Cannot open file %s"), nombre.c_str());
    return false;
  }
  // The language list in the header needs somewhere to go even when the set keeps no selection;
  // propia serves for this one read and is then dropped.
  TSeleccionIdiomaCapas propia;
  TSeleccionIdiomaCapas* seleccion = Seleccion_Idioma();
  return Lee_Bloque(*this, f, error, carpeta, seleccion != nullptr ? *seleccion : propia);
}

// ---- TCapasPolilineasMain ----

TCapasPolilineasMain::TCapasPolilineasMain(TElementoGPS* padre) : TCapasPolilineas(padre, 0) {}

bool TCapasPolilineasMain::Read_Text(TFicheroZKV& f, char const* carpeta) {
  f.Lee_BOM();
  return TCapasPolilineas::Read_Text(f, carpeta, seleccion);
}

bool TCapasPolilineasMain::Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* /*monitor*/) {
  return Read_Binary_File(nombre, error, nullptr);
}

bool TCapasPolilineasMain::Read_Block(TFicheroZKV& f, DString& error, char const* carpeta) {
  return Lee_Bloque(*this, f, error, carpeta, seleccion);
}

bool TCapasPolilineasMain::Write_Block(TFicheroZKV& f, int32_t version, char const* compartido) {
  int32_t const v = version < 1 ? kVersion : version;
  int64_t marca = -1;
  if (v >= 16) f << static_cast<int>(v);
  if (v >= 18) {
    // The size is unknown until the layers are written, so a 0 holds its place and marca remembers
    // where it stands; -1 means there is no size to fill in.
    marca = f.PosActual64();
    f << 0 << (compartido != nullptr ? compartido : "");
  }
  if (v >= 16) f << seleccion.lista.c_str();
  if (!Write_Binary(f, v)) return false;
  if (marca >= 0) {
    int64_t const fin = f.PosActual64();
    f.Posicionate64(marca);
    // The count leaves out its own four bytes: a size field at 104 and a block ending at 200 give
    // 200 - 104 - 4 = 92. Skip_Block stands at 108 after reading it and adds 92 to reach 200.
    f << static_cast<int>(fin - marca - 4);
    f.Posicionate64(fin);
  }
  return true;
}

bool TCapasPolilineasMain::GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc* /*monitor*/,
                                       char const* /*opciones*/) {
  if (!Extension_Capas(nombre, error)) return false;
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_WRITE | FZKV_BINARY | FZKV_SAFE_SAVE)) {
    error.Dsprintf(TIdiomaDefGPS::Formato('E', 51, "%s", "Cannot create file %s"), nombre.c_str());
    return false;
  }
  bool ok = false;
  // A write may also fail by throwing; the text goes into error and ok stays false, so both kinds
  // of failure end in the cleanup below.
  try {
    ok = Write_Block(f, 0, nullptr);
  } catch (TErrorTexto const& e) {
    error = e.what();
  }
  if (!ok) {
    f.Abandona();
    if (error.IsEmpty()) error.Dsprintf(TIdiomaDefGPS::Formato('E', 51, "%s", "Cannot create file %s"), nombre.c_str());
    return false;
  }
  DString cierre;
  if (!f.Cierra(&cierre) || !f.Cierra(&cierre)) {
    error.Dsprintf(TIdiomaDefGPS::Formato('E', 51, "%s", "Cannot create file %s"), nombre.c_str());
    if (!cierre.IsEmpty()) error << ": " << cierre;
    return false;
  }
  return true;
}

bool TCapasPolilineasMain::Skip_Block(TFicheroZKV& f, DString& error) {
  int64_t const inicio = f.PosActual64();
  TLectorCapas r(f);
  int32_t const h = r.I32();
  if (r.Fallo()) {
    error = kErrorCorrupto;
    return false;
  }
  if (h >= 18) {
    int32_t const tam = r.I32();
    if (r.Fallo() || tam < 0 || tam > r.Resto()) {
      error = kErrorCorrupto;
      return false;
    }
    f.Posicionate64(f.PosActual64() + tam);
    return true;
  }
  // Without a size the end is found by reading the whole block. Whatever this set held is lost,
  // even when the read fails, which is why the callers here use a temporary set.
  f.Posicionate64(inicio);
  bool const ok = Read_Block(f, error, nullptr);
  Vacia();
  return ok;
}

// ---- The engine's sets ----

TCapasPolilineasGlobal& TCapasPolilineasGlobal::Global() {
  static TCapasPolilineasGlobal global;
  return global;
}

TListaCapasCompartidas& TListaCapasCompartidas::Global() {
  static TListaCapasCompartidas lista;
  return lista;
}

TListaCapasCompartidas::~TListaCapasCompartidas() = default;

int32_t TListaCapasCompartidas::Count() {
  TCriticalSectionLock cerrojo(&seccion_, true);
  return sets_.Count();
}

bool TListaCapasCompartidas::Contains(TCapasPolilineasMain const* set) {
  TCriticalSectionLock cerrojo(&seccion_, true);
  return sets_.Find(set) >= 0;
}

TCapasPolilineasMain* TListaCapasCompartidas::Take(TStringNomFitx const& nombre) {
  TCriticalSectionLock cerrojo(&seccion_, true);
  for (int32_t i = 0; i < sets_.Count(); ++i) {
    // A listed set with no uses left still matches until Prune runs, so it can be taken up again
    // without reading its file.
    if (sets_.Exists(i) && sets_[i].nombre_compartido == nombre) {
      ++sets_[i].usos;
      return &sets_[i];
    }
  }
  return nullptr;
}

void TListaCapasCompartidas::Add_Use(TCapasPolilineasMain* set) {
  TCriticalSectionLock cerrojo(&seccion_, true);
  if (sets_.Find(set) < 0) sets_.Insert(set);
  ++set->usos;
}

TCapasPolilineasMain* TListaCapasCompartidas::Add_Or_Take(TCapasPolilineasMain* set) {
  // Search and insertion share one lock, so two threads that have read the same file end with one
  // listed set: the first gets its own back with usos 1, the second gets that same set with usos
  // 2.
  TCriticalSectionLock cerrojo(&seccion_, true);
  for (int32_t i = 0; i < sets_.Count(); ++i) {
    if (sets_.Exists(i) && &sets_[i] != set && sets_[i].nombre_compartido == set->nombre_compartido) {
      ++sets_[i].usos;
      return &sets_[i];
    }
  }
  if (sets_.Find(set) < 0) sets_.Insert(set);
  ++set->usos;
  return set;
}

bool TListaCapasCompartidas::Release(TCapasPolilineasMain* set) {
  TCriticalSectionLock cerrojo(&seccion_, true);
  bool hallado = false;
  for (int32_t i = 0; i < sets_.Count(); ++i) {
    // Addresses are compared before the set is touched, so a pointer that is not listed is not
    // followed and gives false.
    if (!sets_.Exists(i) || &sets_[i] != set) continue;
    hallado = true;
    // With its last use gone the set loses its parent but stays listed; deleting it is left to
    // Prune.
    if (--set->usos < 1) set->SetPadre(nullptr);
  }
  return hallado;
}

void TListaCapasCompartidas::Prune() {
  TCriticalSectionLock cerrojo(&seccion_, true);
  for (int32_t i = sets_.Count() - 1; i >= 0; --i) {
    if (sets_.Exists(i) && sets_[i].usos < 1) sets_.Delete_At(i);
  }
}

// ---- Blocks in map files ----

void Peek_Block_Name(TFicheroZKV& f, DString& nombre) {
  nombre = "";
  int64_t const inicio = f.PosActual64();
  TLectorCapas r(f);
  int32_t const h = r.I32();
  if (!r.Fallo() && h >= 18) {
    r.I32();
    DString const leido = r.Str();
    if (!r.Fallo()) nombre = leido;
  }
  f.Posicionate64(inicio);
}

bool Read_Shared_Layer_Block(TListaCapasCompartidas& lista, TFicheroZKV& f, TStringNomFitx const& contenedor,
                             TCapasPolilineasMain** set, DString& error, char const* carpeta) {
  DString nombre;
  Peek_Block_Name(f, nombre);
  if (!Nombre_Compartido_Valido(nombre)) nombre = "";
  TStringNomFitx ruta;
  if (!nombre.IsEmpty()) ruta.Set_Path_y_Fitx(contenedor.npath().c_str(), nombre.c_str());
  if (!nombre.IsEmpty()) {
    if (TCapasPolilineasMain* compartido = lista.Take(ruta)) {
      TCapasPolilineasMain paso;
      if (!paso.Skip_Block(f, error)) {
        // Take has already counted a use, which must be given back when the map fails to load.
        Release_Shared_Layer(lista, compartido);
        return false;
      }
      delete *set;
      *set = compartido;
      return true;
    }
    // A failure of the shared file is kept out of error, since the map's own block can still be
    // read.
    DString error_fichero;
    int64_t const inicio = f.PosActual64();
    if ((*set)->Read_Binary_File(ruta, error_fichero, carpeta)) {
      TCapasPolilineasMain paso;
      if (!paso.Skip_Block(f, error)) return false;
      (*set)->nombre_compartido = ruta;
      (*set)->nom = ruta;
      // Another thread may have listed the same file while this one read it.
      TCapasPolilineasMain* const listado = lista.Add_Or_Take(*set);
      if (listado != *set) {
        delete *set;
        *set = listado;
        return true;
      }
      Prune_Shared_Layers(lista);
      return true;
    }
    // An unreadable shared file: the map's own copy serves.
    f.Posicionate64(inicio);
  }
  if (!(*set)->Read_Block(f, error, carpeta)) return false;
  // The set is not listed here, but it remembers the shared path, so a later Save_Layer_Set can
  // write that file and list the set.
  if (!nombre.IsEmpty()) (*set)->nombre_compartido = ruta;
  return true;
}

bool Save_Layer_Set(TListaCapasCompartidas& lista, TCapasPolilineasMain& set, DString& error) {
  if (set.nom.es_extension(kExtensionCapasBinarias)) return set.GravateComo(set.nom, error);
  if (set.nombre_compartido.IsEmpty()) return true;
  return Save_Shared_Layer_Set(lista, set, error);
}

bool Save_Layer_Set(TCapasPolilineasMain& set, DString& error) {
  return Save_Layer_Set(TListaCapasCompartidas::Global(), set, error);
}

bool Save_Shared_Layer_Set(TListaCapasCompartidas& lista, TCapasPolilineasMain& set, DString& error) {
  TStringNomFitx const destino = set.nombre_compartido;
  // The file is written first, so a failed save changes neither the list nor nom. A set already
  // listed gets no second use.
  if (!set.GravateComo(destino, error)) return false;
  if (lista.Contains(&set)) return true;
  lista.Add_Use(&set);
  set.nom = destino;
  Prune_Shared_Layers(lista);
  return true;
}

bool Release_Shared_Layer(TListaCapasCompartidas& lista, TCapasPolilineasMain* set) { return lista.Release(set); }

void Prune_Shared_Layers(TListaCapasCompartidas& lista) { lista.Prune(); }
