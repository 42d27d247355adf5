/*
 * Keeps symbol and icon images in memory and finds them by path or by name in the symbol sets of
 * the "symbols" folder. An image is stored under its path without extension, whether it came from
 * a single file, a zip member or a packed sheet. A name without a usable path is looked up in an
 * index of the zips, which is built at the first search, and then loaded through the same cache.
 * One critical section guards the shared lists and the last error. Slow file work runs outside it,
 * so each result is checked against the cache again before it is stored.
 */
#include "engine/elements/cache_bmp.h"

#include <stdlib.h>

#include <string>

#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/fitx_utils.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/iterador_fitx.h"
#include "engine/base/var_config.h"
#include "engine/base/zip_member_file.h"
#include "engine/elements/ajuste_vinculado.h"
#include "platform/file_system.h"

namespace {

// The static inside the function is built at its first use, so the setting is ready even when
// other static objects ask for it during start-up. The two functions below work the same way.
TAjusteVinculado<TstringConfig>& Ajuste_Conjunto() {
  static TAjusteVinculado<TstringConfig> a(true, "Directorios", "IconosBalizas_Combo_2", nullptr, "default.zip");
  return a;
}

TAjusteVinculado<TstringConfig>& Ajuste_MovingMap() {
  static TAjusteVinculado<TstringConfig> a(true, "Directorios", "dir_icons_movingmap_3", nullptr, "movingmap.zip");
  return a;
}

TAjusteVinculado<TstringConfig>& Ajuste_Course() {
  static TAjusteVinculado<TstringConfig> a(true, "Directorios", "CouseTrackIcons_3", nullptr, "garmin_edge.zip");
  return a;
}

TStringNomFitx Carpeta_Simbolos() {
  TStringNomFitx carpeta;
  carpeta.Set_Path_y_Fitx(TStringNomFitx::Ret_Path_Exe().c_str(), "symbols");
  return carpeta;
}

// The index holds upper-case names and searches use upper-case text, so a plain comparison ignores
// the letter case.
DString Mayusculas(char const* texto) {
  DString t(texto);
  t.A_Mayusculas(false);
  return t;
}

// The words of a packed set's comment: version, unused, width, height, then the symbol names.
constexpr int32_t kPalabrasCabecera = 4;

// Splits at "|" and keeps empty words, because the header words are found by position:
// "1||24|24|Flag" gives five words, with the width in word 2.
void Palabras(DString const& texto, Vector<DString>& palabras) {
  char const* p = texto.c_str();
  for (;;) {
    char const* fin = p;
    while (*fin != 0 && *fin != '|') ++fin;
    DString palabra;
    palabra.strncpy(p, static_cast<int>(fin - p));
    palabras.Add(&palabra);
    if (*fin == 0) break;
    p = fin + 1;
  }
}

// Interna uses its KInterna value as the index here, so the order of the names must follow that
// enum.
char const* const kNombresInternos[] = {"shortcut.bmp",   "tunnel.png", "PuntTrack.png", "p_OVER.png",
                                        "w_OVER.png", "p_SELECTED.png", "w_SELECTED.png"};

struct ContextoZip {
  TCacheBMP* cache;
  int32_t anyadidos;
};

// Called for the members of a zip. An image that is already cached counts too, so a set whose
// images were all loaded before is still reported as loaded.
void Miembro_Zip(void* contexto, char const* zip, char const* miembro, int tam, void const* datos) {
  auto* c = static_cast<ContextoZip*>(contexto);
  if (c->cache->Add_Image_From_Memory(zip, miembro, tam, datos)) ++c->anyadidos;
}

}  // namespace

void TCacheBMP::Bind_Setting(TstringConfig* conjunto_preferido) { Ajuste_Conjunto().Vincula(conjunto_preferido); }

void TCacheBMP::Bind_Icon_Settings(TstringConfig* iconos_movingmap, TstringConfig* iconos_course) {
  Ajuste_MovingMap().Vincula(iconos_movingmap);
  Ajuste_Course().Vincula(iconos_course);
}

DString TCacheBMP::Preferred_Set() { return Ajuste_Conjunto().Texto(); }

// The one cache of the process, made at the first call.
TCacheBMP& TCacheBMP::Global() {
  static TCacheBMP cache;
  return cache;
}

// Returns a copy taken under the lock, since another thread may replace the text at any moment.
DString TCacheBMP::Error() const {
  TCriticalSectionLock lock(&seccion_, true);
  return error_;
}

void TCacheBMP::Pon_Error(DString const& texto) {
  TCriticalSectionLock lock(&seccion_, true);
  error_ = texto;
}

// ---- Bitmaps ----

TDibIGyMask* TCacheBMP::Busca(TStringNomFitx const& clave) {
  // The caller must hold the lock. The pointer returned leads into the cache entry itself and not
  // to a copy.
  for (int32_t i = 0; i < bitmaps_.Count(); ++i) {
    if (bitmaps_.Exists(i) && bitmaps_[i].clave == clave) return &bitmaps_[i].bitmap;
  }
  return nullptr;
}

// Takes over the entry; the caller must hold the lock. If another thread stored the same key in
// the meantime, the new entry is deleted and the older one returned, so pointers already handed
// out stay good.
TDibIGyMask* TCacheBMP::Anyade(TElemDibCache* entrada) {
  if (TDibIGyMask* antes = Busca(entrada->clave)) {
    delete entrada;
    return antes;
  }
  bitmaps_.Insert(entrada);
  return &entrada->bitmap;
}

TDibIGyMask* TCacheBMP::Carga(TStringNomFitx const& nombre) {
  TStringNomFitx clave(nombre);
  // Without the extension, "flag.png" and "flag.bmp" share one key, and whichever is loaded first
  // serves both.
  clave.Elimina_Ultima_Extension();
  {
    TCriticalSectionLock lock(&seccion_, true);
    if (TDibIGyMask* b = Busca(clave)) return b;
    // An old error is cleared only when a file is really about to be read; a hit in the cache
    // leaves it as it was.
    error_ = "";
  }
  auto* entrada = new TElemDibCache;
  DString error;
  // The file is read without the lock, so that other threads can use the cache meanwhile. Two
  // threads may read the same file; Anyade settles which entry stays.
  if (!entrada->bitmap.Lee(nombre.c_str(), error)) {
    delete entrada;
    // The reader can fail without giving a text, and callers should still find a reason in Error.
    if (error.IsEmpty()) {
      error = "Cannot load the image ";
      error += nombre;
    }
    Pon_Error(error);
    return nullptr;
  }
  entrada->clave = clave;
  entrada->nombre_base = nombre.nom_fitx_sinext();
  TCriticalSectionLock lock(&seccion_, true);
  return Anyade(entrada);
}

TDibIGyMask* TCacheBMP::Load_DIB_File(TStringNomFitx const& nombre, bool solo_cache) {
  TStringNomFitx clave(nombre);
  clave.Elimina_Ultima_Extension();
  {
    TCriticalSectionLock lock(&seccion_, true);
    if (TDibIGyMask* b = Busca(clave)) return b;
  }
  // With solo_cache the disk is not touched, and null only means that the image is not loaded yet.
  if (solo_cache) return nullptr;
  if (CDString(nombre.extension()).is_null()) {
    // A name without extension is tried as PNG and then as BMP. The error of a failed PNG attempt
    // is cleared when the BMP one starts, so a success there leaves no stale error.
    for (char const* ext : {"png", "bmp"}) {
      TStringNomFitx con_ext(nombre);
      con_ext += ".";
      con_ext += ext;
      if (TDibIGyMask* b = Carga(con_ext)) return b;
    }
    return nullptr;
  }
  return Carga(nombre);
}

// Stores an image under the path made of carpeta and nombre, as if carpeta were a folder; for zip
// members it is the zip itself. True means that the image is in the cache, whether it was added
// now or earlier.
bool TCacheBMP::Add_Image_From_Memory(char const* carpeta, char const* nombre, int32_t tam, void const* datos) {
  if (tam <= 0 || datos == nullptr || nombre == nullptr || *nombre == 0) return false;
  TStringNomFitx ruta;
  ruta.Set_Path_y_Fitx(carpeta, nombre);
  TStringNomFitx clave(ruta);
  clave.Elimina_Ultima_Extension();
  {
    TCriticalSectionLock lock(&seccion_, true);
    if (Busca(clave) != nullptr) return true;
  }
  auto* entrada = new TElemDibCache;
  bool ok = false;
  TStringNomFitx const miembro(nombre);
  if (miembro.es_extension("png")) {
    // The image loader reads PNG from files only: the member goes into a private folder of its own,
    // under its own name, so that concurrent loads never share a file.
    TStringNomFitx base = TZipMemberFile::Carpeta_Temporal();
    if (TFitxUtils::Create_Folder(base, false)) {
      std::string plantilla = plat::SystemName(base.Nombre_Sistema().c_str()) + "/imgXXXXXX";
      // mkdtemp replaces the six X in the string itself, so plantilla holds the real folder name
      // afterwards.
      if (mkdtemp(plantilla.data()) != nullptr) {
        TStringNomFitx privada;
        privada.Set_Nombre_Sistema(plat::InternalName(plantilla.c_str()).c_str());
        TStringNomFitx fichero;
        fichero.Set_Path_y_Fitx(privada.c_str(), miembro.nom_fitx_ext());
        {
          TFicheroZKV f;
          // Closing is part of the condition: the file must be completely written before the
          // loader opens it by name.
          ok = f.Abre(fichero, FZKV_WRITE | FZKV_BINARY) && f.PonTokenBin(datos, tam, nullptr, 0) && f.Cierra();
        }
        DString error;
        ok = ok && entrada->bitmap.Lee(fichero.c_str(), error);
        if (!ok) Pon_Error(error);
        // Runs after a failure as well, so that a broken image does not leave its temporary file
        // behind.
        TFitxUtils::Delete_File(fichero);
        plat::RemoveFolder(privada.Nombre_Sistema().c_str());
      }
    }
  } else {
    // BMP data can be read straight from memory and needs no temporary file.
    TFicheroZKVdatos memoria(FZKV_READ | FZKV_BINARY, datos, tam);
    ok = entrada->bitmap.Read_BMP(memoria);
  }
  if (!ok) {
    delete entrada;
    return false;
  }
  entrada->bitmap.nombre = ruta;
  entrada->clave = clave;
  entrada->nombre_base = nombre;
  TCriticalSectionLock lock(&seccion_, true);
  // The result is not needed: if another thread was faster, this entry is dropped and the image is
  // cached all the same.
  Anyade(entrada);
  return true;
}

// ---- Symbol sets ----

TStringNomFitx TCacheBMP::Symbol_Set_Path(char const* conjunto) const {
  TStringNomFitx ruta;
  ruta.Set_Path_y_Fitx(Carpeta_Simbolos().c_str(), conjunto);
  // A set may be named with another extension: "default.qbmp" also leads to "default.zip".
  ruta.Cambia_Ext("zip");
  return ruta;
}

// The set name acts as a folder in the path. A name without extension makes Load_DIB_File try both
// image types.
TDibIGyMask* TCacheBMP::Load_Symbol_File(char const* conjunto, char const* nombre) {
  TStringNomFitx ruta;
  ruta.Set_Path_y_Fitx(Carpeta_Simbolos().c_str(), conjunto);
  ruta.Set_Path_y_Fitx(DString(ruta).c_str(), nombre);
  return Load_DIB_File(ruta, false);
}

// The next Find_Symbol lists the zips again. Loaded bitmaps stay, because pointers to them may be
// in use.
void TCacheBMP::Olvida_Indice() {
  TCriticalSectionLock lock(&seccion_, true);
  indice_.Clear(true);
  indice_hecho_ = false;
  // An engine image that was missing is looked for again; one that was found stays.
  for (int i = 0; i < kNumInternas; ++i) {
    if (internas_[i] == nullptr) internas_pedidas_[i] = false;
  }
}

void TCacheBMP::Build_Symbol_Index() {
  // The zips are listed outside the lock; the index is replaced in one step.
  VectorP<TIndexBMP> nuevo(0, 300, true);
  TStringNomFitx patron;
  patron.Set_Path_y_Fitx(Carpeta_Simbolos().c_str(), "*.*");
  TIteradorFitx it(patron);
  while (it.Siguiente()) {
    // Packed sets add nothing: their symbols come through Preload_Symbol_Set.
    if (it.es_carpeta || !it.actual.es_extension("zip")) continue;
    // A zip with a packed twin beside it is left out: with "a.qbmp" present, "a.zip" is not
    // listed.
    TStringNomFitx gemelo(it.actual);
    gemelo.Cambia_Ext("qbmp");
    if (gemelo.Verifica_Existencia_Archivo_1()) continue;
    Vector<DString> miembros(0, 50);
    Zip_List_Files(it.actual, miembros);
    DString const conjunto = Mayusculas(it.actual.nom_fitx_ext());
    for (int32_t i = 0; i < miembros.Count(); ++i) {
      if (!miembros.Exists(i)) continue;
      auto* entrada = new TIndexBMP;
      entrada->nombre = Mayusculas(TStringNomFitx(miembros[i]).nom_fitx_sinext().c_str());
      entrada->conjunto = conjunto;
      nuevo.Insert(entrada);
    }
  }
  TCriticalSectionLock lock(&seccion_, true);
  indice_.Clear(true);
  for (int32_t i = 0; i < nuevo.Count(); ++i) {
    if (nuevo.Exists(i)) indice_.Insert(&nuevo[i]);
  }
  // The entries now belong to indice_, so the local list lets go of them without deleting.
  // Otherwise its destructor would free them a second time.
  nuevo.Clear(false);
  indice_hecho_ = true;
}

// An absolute path is tried as a file first. If that fails, or the path is relative, only the bare
// name counts and is searched in the index.
TDibIGyMask* TCacheBMP::Find_Symbol(TStringNomFitx const& nombre) {
  if (nombre.Path_Absoluto()) {
    if (TDibIGyMask* b = Load_DIB_File(nombre, false)) return b;
  }
  bool hecho = false;
  {
    TCriticalSectionLock lock(&seccion_, true);
    hecho = indice_hecho_;
  }
  if (!hecho) Build_Symbol_Index();
  DString const buscado = Mayusculas(nombre.nom_fitx_sinext().c_str());
  // Brought to the form the index uses, upper case with the zip extension, such as "DEFAULT.ZIP";
  // without this the first pass would not match.
  DString const preferido = Mayusculas(Symbol_Set_Path(Ajuste_Conjunto().Texto().c_str()).nom_fitx_ext());
  DString conjunto;
  {
    TCriticalSectionLock lock(&seccion_, true);
    // The first pass accepts only the preferred set, the second takes the first set that has the
    // name. The set name is copied out, so the file can be loaded after the lock is released.
    for (int32_t pasada = 0; pasada < 2 && conjunto.IsEmpty(); ++pasada) {
      for (int32_t i = 0; i < indice_.Count(); ++i) {
        if (!indice_.Exists(i) || indice_[i].nombre != buscado) continue;
        if (pasada == 0 && indice_[i].conjunto != preferido) continue;
        conjunto = indice_[i].conjunto;
        break;
      }
    }
  }
  if (conjunto.IsEmpty()) return nullptr;
  return Load_Symbol_File(conjunto.c_str(), nombre.nom_fitx_sinext().c_str());
}

bool TCacheBMP::Carga_Empaquetado(TStringNomFitx const& qbmp) {
  TDibIG hoja;
  DString comentario;
  DString error;
  {
    TFicheroZKV f;
    if (!f.Abre(qbmp, FZKV_READ | FZKV_BINARY, &error) || !hoja.Lee_QBMP(f, error, &comentario)) {
      if (error.IsEmpty()) {
        error = "Not a packed symbol set: ";
        error += qbmp;
      }
      Pon_Error(error);
      return false;
    }
  }
  Vector<DString> palabras(0, 50);
  Palabras(comentario, palabras);
  // Width and height are read only when the header is complete; with fewer words they stay 0 and
  // the test below refuses the sheet.
  int32_t const ancho = palabras.Count() >= kPalabrasCabecera ? palabras[2].atoi() : 0;
  int32_t const alto = palabras.Count() >= kPalabrasCabecera ? palabras[3].atoi() : 0;
  uint16_t const* pixeles = hoja.GetBitsMem16();
  if (palabras.Count() < kPalabrasCabecera || palabras[0] != "1" || ancho <= 0 || alto <= 0 ||
      hoja.Bits_Per_Pixel() != 16 || pixeles == nullptr) {
    error = "Not a packed symbol set of version 1: ";
    error += qbmp;
    Pon_Error(error);
    return false;
  }
  // The packed image's pixels, and its alpha bytes, taken one after the other in memory row order.
  int64_t const ancho_hoja = hoja.Width();
  int64_t const filas_hoja = hoja.AHeight();
  // Rows in memory can be longer than their pixels, so positions are worked out with this step,
  // counted in 16-bit pixels, and not with the width.
  int64_t const paso_hoja = TDibIG::ScanBytes(hoja.Width(), 16) / 2;
  uint8_t const* alphas = hoja.GetAlphaBits();
  int64_t const paso_alpha = hoja.AlphaLineSize();
  int64_t const total = ancho_hoja * filas_hoja;
  int64_t const por_simbolo = int64_t{ancho} * alto;
  TStringNomFitx carpeta(qbmp);
  carpeta.Elimina_Ultima_Extension();
  int64_t siguiente = 0;
  for (int32_t n = kPalabrasCabecera; n < palabras.Count(); ++n) {
    // An empty name uses up no pixels: the next name takes the block at the current position.
    if (palabras[n].IsEmpty()) continue;
    TStringNomFitx ruta;
    ruta.Set_Path_y_Fitx(carpeta.c_str(), palabras[n].c_str());
    TStringNomFitx clave(ruta);
    clave.Elimina_Ultima_Extension();
    // If the first symbol is already cached, the whole sheet counts as loaded and the copying is
    // skipped.
    if (n == kPalabrasCabecera) {
      TCriticalSectionLock lock(&seccion_, true);
      if (Busca(clave) != nullptr) return true;
    }
    // Names beyond the pixels the image holds have no symbol.
    if (siguiente + por_simbolo > total) break;
    auto* entrada = new TElemDibCache;
    // The negative height asks for rows stored from the top down, the usual DIB convention, so row
    // y of the symbol is also row y in memory.
    if (!entrada->bitmap.Crea(ancho, -alto, 16, alphas != nullptr) || entrada->bitmap.Dib.GetBitsMem16() == nullptr) {
      delete entrada;
      break;
    }
    TDibIG& dib = entrada->bitmap.Dib;
    uint16_t* destino = dib.GetBitsMem16();
    int64_t const paso = TDibIG::ScanBytes(ancho, 16) / 2;
    uint8_t* destino_alpha = dib.GetAlphaBits();
    int64_t const paso_destino_alpha = dib.AlphaLineSize();
    for (int32_t y = 0; y < alto; ++y) {
      // The counter runs on through the sheet across symbol borders. In a sheet 100 pixels wide
      // with 16 x 16 symbols, the second symbol starts at pixel 256, which is row 2, column 56.
      for (int32_t x = 0; x < ancho; ++x, ++siguiente) {
        int64_t const fila = siguiente / ancho_hoja, columna = siguiente % ancho_hoja;
        destino[y * paso + x] = pixeles[fila * paso_hoja + columna];
        if (alphas != nullptr && destino_alpha != nullptr) {
          destino_alpha[y * paso_destino_alpha + x] = alphas[fila * paso_alpha + columna];
        }
      }
    }
    entrada->bitmap.nombre = ruta;
    entrada->clave = clave;
    entrada->nombre_base = palabras[n];
    // Locked for one symbol at a time, so other threads can search between two insertions.
    TCriticalSectionLock lock(&seccion_, true);
    Anyade(entrada);
  }
  return true;
}

bool TCacheBMP::Zip_Cargado(TStringNomFitx const& zip) {
  char const* nombre_zip = zip.nom_fitx_ext();
  TCriticalSectionLock lock(&seccion_, true);
  for (int32_t i = 0; i < zips_precargados_.Count(); ++i) {
    if (zips_precargados_.Exists(i) && zips_precargados_[i].Strcmpi(nombre_zip) == 0) return true;
  }
  return false;
}

bool TCacheBMP::Preload_Symbol_Set(TStringNomFitx const& conjunto) {
  TStringNomFitx ruta(conjunto);
  // A bare set name lives in the "symbols" folder.
  if (ruta.npath().IsEmpty()) ruta.Set_Path_y_Fitx(Carpeta_Simbolos().c_str(), conjunto.c_str());
  TStringNomFitx gemelo(ruta);
  gemelo.Cambia_Ext("qbmp");
  // A packed twin goes before the zip. Carga_Empaquetado does its own check for a sheet loaded
  // earlier, so it is not noted in zips_precargados_.
  if (gemelo.Verifica_Existencia_Archivo()) return Carga_Empaquetado(gemelo);
  TStringNomFitx zip(ruta);
  zip.Cambia_Ext("zip");
  if (Zip_Cargado(zip)) return true;
  ContextoZip contexto{this, 0};
  DString error;
  Zip_For_Each_Member(zip, &contexto, Miembro_Zip, &error);
  // A zip that gave no image is not noted as loaded, so a later call tries it again.
  if (contexto.anyadidos == 0) {
    if (error.IsEmpty()) {
      error = "No symbols in ";
      error += zip;
    }
    Pon_Error(error);
    return false;
  }
  DString const nombre(zip.nom_fitx_ext());
  TCriticalSectionLock lock(&seccion_, true);
  zips_precargados_.Add(&nombre);
  return true;
}

bool TCacheBMP::Load_Icon_Sheet(TStringNomFitx const& carpeta) {
  TStringNomFitx hoja(carpeta);
  // The extension is added and not exchanged, so a folder name with a dot stays whole: "icons.v2"
  // leads to "icons.v2.qbmp". A missing sheet gives false without setting an error.
  hoja += ".qbmp";
  if (!hoja.Verifica_Existencia_Archivo()) return false;
  return Carga_Empaquetado(hoja);
}

// ---- Lists ----

int32_t TCacheBMP::List_Symbols(char const* conjunto, VectorP<TValCampo>& lista, bool rutas_completas) {
  TStringNomFitx const zip = Symbol_Set_Path(conjunto);
  Vector<DString> miembros(0, 100);
  Zip_List_Files(zip, miembros);
  int32_t const n = miembros.Count();
  // Sorts by selection while it fills the list, ignoring case. The numbers start at 1 in sorted
  // order: "b.png" and "A.png" come out as A with 1 and b with 2.
  for (int32_t i = 0; i < n; ++i) {
    int32_t menor = i;
    for (int32_t k = i + 1; k < n; ++k) {
      if (miembros[k].Strcmpi(miembros[menor].c_str()) < 0) menor = k;
    }
    if (menor != i) {
      DString t = miembros[i];
      miembros[i] = miembros[menor];
      miembros[menor] = t;
    }
    DString texto;
    if (rutas_completas) {
      texto = zip;
      texto += "\\";
      texto += miembros[i];
    } else {
      texto = TStringNomFitx(miembros[i]).nom_fitx_sinext();
    }
    lista.Insert(new TValCampo(i + 1, texto.c_str(), nullptr));
  }
  return n;
}

int32_t TCacheBMP::List_Waypoint_Symbols(VectorP<TValCampo>& lista, bool rutas_completas) {
  // Entry 0 stands before the symbols, which are numbered from 1; the count returned includes it.
  lista.Insert(new TValCampo(0, TIdiomaDefGPS::Texto('L', 26).c_str(), nullptr));
  return List_Symbols(Ajuste_Conjunto().Texto().c_str(), lista, rutas_completas) + 1;
}

int32_t TCacheBMP::List_MovingMap_Icons(VectorP<TValCampo>& lista, bool rutas_completas) {
  return List_Symbols(Ajuste_MovingMap().Texto().c_str(), lista, rutas_completas);
}

int32_t TCacheBMP::List_Course_Icons(VectorP<TValCampo>& lista, bool rutas_completas) {
  return List_Symbols(Ajuste_Course().Texto().c_str(), lista, rutas_completas);
}

// ---- The engine's own images ----

TDibIGyMask* TCacheBMP::Interna(KInterna cual) {
  {
    TCriticalSectionLock lock(&seccion_, true);
    // The flag says that the image was asked for, not that it was found. A missing file gives null
    // from here on without another look at the disk, until Olvida_Indice resets it.
    if (internas_pedidas_[cual]) return internas_[cual];
  }
  TStringNomFitx ruta;
  ruta.Set_Path_y_Fitx(Carpeta_Simbolos().c_str(), "internal");
  ruta.Set_Path_y_Fitx(DString(ruta).c_str(), kNombresInternos[cual]);
  TDibIGyMask* b = Load_DIB_File(ruta, false);
  TCriticalSectionLock lock(&seccion_, true);
  // Another thread may have finished first while the lock was open; its result stays, so callers
  // get the same pointer.
  if (!internas_pedidas_[cual]) {
    internas_[cual] = b;
    internas_pedidas_[cual] = true;
  }
  return internas_[cual];
}

TDibIGyMask* TCacheBMP::Shortcut_Bitmap() { return Interna(kShortcut); }
TDibIGyMask* TCacheBMP::Tunnel_Bitmap() { return Interna(kTunnel); }
TDibIGyMask* TCacheBMP::Track_Point_Bitmap() { return Interna(kPuntTrack); }
TDibIGyMask* TCacheBMP::Over_Bitmap(bool baliza) { return Interna(baliza ? kWOver : kPOver); }
TDibIGyMask* TCacheBMP::Selected_Bitmap(bool baliza) { return Interna(baliza ? kWSelected : kPSelected); }

int32_t TCacheBMP::Memory_Size() {
  TCriticalSectionLock lock(&seccion_, true);
  // Summed in 64 bits and cut to the largest 32-bit value at the end, so a big cache cannot turn
  // the size negative.
  int64_t total = sizeof(TCacheBMP);
  for (int32_t i = 0; i < bitmaps_.Count(); ++i) {
    if (!bitmaps_.Exists(i)) continue;
    TElemDibCache& e = bitmaps_[i];
    total += sizeof(TElemDibCache) + e.bitmap.MemoriaUsada() + e.clave.memsize() + e.nombre_base.memsize();
  }
  for (int32_t i = 0; i < indice_.Count(); ++i) {
    if (!indice_.Exists(i)) continue;
    total += sizeof(TIndexBMP) + indice_[i].nombre.memsize() + indice_[i].conjunto.memsize();
  }
  return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}
