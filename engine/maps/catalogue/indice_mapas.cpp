// The map catalogue's data: its entries, lookups, countries and the index file.

#include "engine/maps/catalogue/indice_mapas.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/base/dstring_busca.h"
#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fitx_utils.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/base/temps.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/vector_comandas.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

// Bytes an index entry takes at the least, so that a count can be checked against what remains.
constexpr int64_t kBytesFecha = 28;
// A text is stored as a 16-bit length, its characters and a terminating zero, so an empty one
// takes 2 + 1 = 3 bytes.
constexpr int64_t kBytesTextoVacio = 3;
constexpr int64_t kBytesMinimoMapa = kBytesTextoVacio + 4 + kBytesFecha;
// Three texts and two 32-bit ids: 3 * 3 + 8 = 17 bytes. With 170 bytes left in the file, a count
// above 10 countries is refused before the loop starts.
constexpr int64_t kBytesMinimoPais = 3 * kBytesTextoVacio + 8;
constexpr int64_t kBytesMinimoDem = kBytesTextoVacio + 4 + kBytesFecha;
// What the catalogue counts for one grid entry.
constexpr int64_t kMemoriaDem = 304;

constexpr char kNombreFronteras[] = "borders.dat";

// Commands of the entries' menus.
constexpr int32_t kComandaCargar = 361;
constexpr int32_t kComandaPropiedades = 329;
constexpr int32_t kComandaEntradaSola = 343;

int64_t Quedan(TFicheroZKV& f) { return f.FileSize64() - f.PosActual64(); }

// Reads of the index that never pass its end: once one fails, every later one fails too.
class TLectorIndice {
 public:
  // The reader holds a reference to the file and no position of its own. Reads made straight on
  // the file between two of its reads, such as an entry's Read_Binary, therefore move it on too.
  explicit TLectorIndice(TFicheroZKV& f) : f_(f) {}
  TLectorIndice& operator>>(int32_t& v) {
    // When fewer than 4 bytes remain, the value keeps what the caller gave it, so callers start it
    // at zero and look at ok before using it.
    if (ok && Quedan(f_) >= 4) {
      int x = 0;
      f_ >> x;
      v = x;
    } else {
      ok = false;
    }
    return *this;
  }
  TLectorIndice& operator>>(DString& texto) {
    // Emptied before the checks, so that a read refused for lack of bytes leaves an empty text and
    // not the previous one.
    texto.Empty();
    if (!ok || Quedan(f_) < kBytesTextoVacio) {
      ok = false;
      return *this;
    }
    unsigned short n = 0;
    f_ >> n;
    // The terminator is stored as well: a length of 5 needs 6 more bytes. The check comes before
    // the buffer is asked for, so a false length costs no allocation.
    if (static_cast<int64_t>(n) + 1 > Quedan(f_)) {
      ok = false;
      return *this;
    }
    char* p = texto.pchar(n);
    ok = f_.LeeBytes(p, n + 1);
    // Set whatever the file held in that place, and also after a failed read, so that the text
    // ends within its buffer.
    p[n] = 0;
    return *this;
  }
  TLectorIndice& operator>>(TTemps& t) {
    if (ok && Quedan(f_) >= kBytesFecha) {
      f_ >> t;
    } else {
      ok = false;
    }
    return *this;
  }
  bool ok = true;

 private:
  TFicheroZKV& f_;
};

// The date of this file is part of the index: Save_Index writes it and Lee_Indice refuses an index
// whose stored date differs from the present one.
TStringNomFitx Fichero_Fronteras() {
  TStringNomFitx f(kNombreFronteras);
  f.Set_Path_Exe();
  return f;
}

// The date of an entry's file. A hypermap is catalogued under its folder, which has no date of its
// own: its main file's date stands for it, as the scan compares.
bool Fecha_Entrada(TStringNomFitx const& nombre, TTemps& fecha) {
  if (nombre.Obten_Fecha(fecha)) return true;
  if (!nombre.Verifica_Existencia_Carpeta(false)) return false;
  TStringNomFitx principal;
  principal.Set_Path_y_Fitx(nombre.c_str(), "mainfile.imp");
  return principal.Obten_Fecha(fecha);
}

// Two file dates the same within the tolerance; a date that is missing on either side is not.
bool Misma_Fecha(TTemps const& a, TTemps const& b) {
  // Both comparisons must hold, so the order of the two dates does not matter, and a difference
  // that is not a number answers false.
  double const d = static_cast<double>(a - b);
  return d <= TIndiceMapas::kToleranciaFecha && d >= -TIndiceMapas::kToleranciaFecha;
}

// With bit 2 of the flags the menu is a single command. Otherwise it offers the load, with the
// file's name in quotes in its text, and the properties.
void Menu_Entrada(TVectorComandas& menu, EFlagsContextMenuElemGPS flags, TStringNomFitx const& nom) {
  if ((flags & 2) != 0) {
    menu.Anyade_Comanda(kComandaEntradaSola, false, nullptr, nullptr, nullptr, -1);
    return;
  }
  DString texto = TIdiomaDefGPS::Texto('K', 104);
  texto << ": \"" << nom.nom_fitx_ext() << "\"";
  menu.Anyade_Comanda(kComandaCargar, false, texto.c_str(), nullptr, nullptr, -1);
  menu.Anyade_Comanda(kComandaPropiedades, false, nullptr, nullptr, nullptr, -1);
}

// The document loads the entry's file; the entry itself stays hidden. The flags are the catalogue's
// to change, under its write lock (a null parent, an entry outliving its catalogue, needs none).
void Carga_En_Documento(TElementoGPS& entrada) {
  // The load runs before the write lock below is taken, so this function does not keep the
  // catalogue locked while the document reads a file. An entry that is its own main element has no
  // document to load into and is just hidden again.
  TElementoGPS* documento = entrada.GetMain();
  if (documento != nullptr && documento != &entrada) {
    TStringNomFitx nombre(entrada.nom);
    documento->LoadElement(nombre);
  }
  TThreadBlockElem lock(entrada.padre, BlockElem_Escritura);
  entrada.flags &= ~TElementoGPS::kFlagVisible;
}

DString Mayusculas(DString const& texto) {
  DString r(texto);
  r.A_Mayusculas(true);
  return r;
}

}  // namespace

// ---- Entries ----

TChartIndex::TChartIndex(TIndiceMapas* catalogo) : TMapa(catalogo) {
  // The type tells catalogue entries from ordinary elements, and the entry starts hidden.
  // Carga_En_Documento returns it to that state after each change of visibility.
  tipo_obj = kTipoEntradaCatalogo;
  flags &= ~kFlagVisible;
}

// An entry is drawn as its outline; its image plays no part here.
void TChartIndex::Pinta_Elemento(IDCcoord& dc, int32_t modo, TTemps64_UTC, TParamsSubTDib*) { Draw_Outline(dc, modo); }

void TChartIndex::Hint_Elemento(DString& texto, TTemps64_UTC, TPuntoCoord*, TTemps64_UTC) { Nom__Elemento(texto); }

void TChartIndex::Nom__Elemento(DString& nombre) { nombre = nom.nom_fitx_sinext(); }

TDibIGyMask* TChartIndex::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  return TMapa::GetIcon(indice_icono, fitx_icono);
}

// A change of visibility serves as the request to load the entry's file into the document.
void TChartIndex::Visible_Modificado() { Carga_En_Documento(*this); }

bool TChartIndex::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags_menu, int32_t) {
  Menu_Entrada(menu, flags_menu, nom);
  return true;
}

// Equality is the exact file name and nothing else. Find_Map_By_File depends on it, since its
// probe has a name and no other data.
bool TChartIndex::operator==(TChartIndex const& otro) const {
  return std::strcmp(nom.c_str(), otro.nom.c_str()) == 0;
}

TDemIndex::TDemIndex(TIndiceMapas* catalogo) : Tdem(catalogo, nullptr) {
  tipo_obj = kTipoEntradaCatalogo;
  flags &= ~kFlagVisible;
}

void TDemIndex::Hint_Elemento(DString& texto, TTemps64_UTC, TPuntoCoord*, TTemps64_UTC) { Nom__Elemento(texto); }

void TDemIndex::Nom__Elemento(DString& nombre) { nombre = nom.nom_fitx_sinext(); }

void TDemIndex::Visible_Modificado() { Carga_En_Documento(*this); }

bool TDemIndex::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags_menu, int32_t) {
  Menu_Entrada(menu, flags_menu, nom);
  return true;
}

// The byte order of the names, case included. It has to agree with operator==, because
// Find_Dem_By_File looks for a position by order and then tests equality there.
bool TDemIndex::operator<(TDemIndex const& otro) const { return std::strcmp(nom.c_str(), otro.nom.c_str()) < 0; }

bool TDemIndex::operator==(TDemIndex const& otro) const {
  return std::strcmp(nom.c_str(), otro.nom.c_str()) == 0;
}

// ---- Holders ----

TEntradasRetenidas::~TEntradasRetenidas() { Suelta(); }

// One holder keeps entries of one catalogue at a time. The old ones are released before the state
// changes, because Suelta needs the section and the withdrawn list they belong to. The shared
// pointer keeps that state alive after the catalogue is gone.
void TEntradasRetenidas::Fija_Estado(std::shared_ptr<indice_mapas_detalle::TEstadoEntradas> const& estado) {
  if (estado_ == estado) return;
  Suelta();
  estado_ = estado;
}

// An entry retained twice is listed twice and counts twice, and Suelta gives back one count for
// each listing. No lock is taken here, while Suelta and Retira use the count under the state's
// section.
void TEntradasRetenidas::Retiene(TChartIndex* mapa) {
  ++mapa->retenciones_;
  mapas_.Insert(mapa);
}

void TEntradasRetenidas::Retiene(TDemIndex* dem) {
  ++dem->retenciones_;
  dems_.Insert(dem);
}

void TEntradasRetenidas::Suelta() {
  // Without a state there is no section to lock and no list to take entries from.
  if (estado_ == nullptr) return;
  // Freed outside the section: an entry's end may take other locks.
  VectorP<TChartIndex> mapas(0, 16, true);
  // Both local lists are declared outside the inner block, so they free their entries when the
  // function ends, after the section has been left.
  VectorP<TDemIndex> dems(0, 16, true);
  {
    TCriticalSectionLock lock(&estado_->seccion, true);
    for (int32_t i = 0; i < mapas_.Count(); ++i) {
      TChartIndex* m = &mapas_[i];
      // An entry is freed when its last holder lets go and the catalogue has already withdrawn it.
      // With two holders the count goes from 2 to 1 and the entry stays, then from 1 to 0 and it
      // goes. One that is not withdrawn still belongs to the catalogue's list.
      if (--m->retenciones_ == 0 && m->retirada_) {
        estado_->retiradas.Remove_Item(m);
        mapas.Insert(m);
      }
    }
    for (int32_t i = 0; i < dems_.Count(); ++i) {
      TDemIndex* d = &dems_[i];
      if (--d->retenciones_ == 0 && d->retirada_) {
        estado_->retiradas.Remove_Item(d);
        dems.Insert(d);
      }
    }
  }
  // Forgets the pointers without deleting: the entries belong to the catalogue, to other holders
  // or to the local lists above.
  mapas_.Clear(false);
  dems_.Clear(false);
}

// Moves the holds from one holder to the other. The counts stay as they are, since each hold
// changes hands and none begins or ends, and so the section is not needed for the transfer itself.
void TEntradasRetenidas::Toma(TEntradasRetenidas& otra) {
  // Without this test, Suelta would release the very entries that are to be taken over.
  if (&otra == this) return;
  Suelta();
  estado_ = otra.estado_;
  for (int32_t i = 0; i < otra.mapas_.Count(); ++i) mapas_.Insert(&otra.mapas_[i]);
  for (int32_t i = 0; i < otra.dems_.Count(); ++i) dems_.Insert(&otra.dems_[i]);
  otra.mapas_.Clear(false);
  otra.dems_.Clear(false);
}

// ---- Progress ----

DString Scan_Progress::Message() const {
  // The copy that is returned is made while the section is held, so a Set_Message on another
  // thread cannot change the text halfway.
  TCriticalSectionLock lock(&seccion_, true);
  return message_;
}

void Scan_Progress::Set_Message(DString const& texto) {
  TCriticalSectionLock lock(&seccion_, true);
  message_ = texto;
}

// ---- Catalogue ----

// Keys of the indexes: a file name exactly, as the catalogue's order compares; an image name without
// regard to ASCII case, as file names compare.
struct TIndiceMapas::TIndices {
  // A multimap, because several entries may carry the same file name; removal therefore goes by
  // the entry's address as well as by the key.
  std::unordered_multimap<std::string, TChartIndex*> por_fichero;
  std::unordered_multimap<std::string, TChartIndex*> por_imagen;
  // Entries indexed so far. The lookups compare it with Maps.Count(): if they differ, the list was
  // changed without the indexes, and the search goes through the list instead.
  int32_t cuenta = 0;
  // Files that the scan refused, with their dates; `visto` is set by the scan that meets them.
  struct TRechazo {
    TTemps fecha;
    bool visto = true;
  };
  // Kept by Vacia, so a refused file stays refused when the catalogue is emptied or indexed again.
  std::unordered_map<std::string, TRechazo> rechazados;

  static std::string Clave_Imagen(char const* texto) {
    std::string k(texto != nullptr ? texto : "");
    for (char& c : k) {
      // Changes the letters A to Z and leaves other bytes alone, so multi-byte characters stay
      // whole: "Costa_N.PNG" becomes "costa_n.png".
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return k;
  }
  // An entry whose name was changed by other hands since it was indexed is found the long way: the
  // index never keeps an entry that left the list.
  static void Borra(std::unordered_multimap<std::string, TChartIndex*>& indice, std::string const& clave,
                    TChartIndex const* mapa) {
    // Entries that share the key are told apart by address, so that a namesake is not removed in
    // place of this one.
    auto [a, b] = indice.equal_range(clave);
    for (auto it = a; it != b; ++it) {
      if (it->second == mapa) {
        indice.erase(it);
        return;
      }
    }
    for (auto it = indice.begin(); it != indice.end(); ++it) {
      if (it->second == mapa) {
        indice.erase(it);
        return;
      }
    }
  }
  void Pon(TChartIndex* mapa) {
    por_fichero.emplace(mapa->nom.c_str(), mapa);
    // An entry without an image stays out of this index, so an empty name does not gather them all
    // under one key.
    if (!mapa->Image_File.IsEmpty()) por_imagen.emplace(Clave_Imagen(mapa->Image_File.c_str()), mapa);
    ++cuenta;
  }
  // Reads the entry's names, so it must run while the entry still exists, before Retira.
  void Quita(TChartIndex const* mapa) {
    Borra(por_fichero, mapa->nom.c_str(), mapa);
    if (!mapa->Image_File.IsEmpty()) Borra(por_imagen, Clave_Imagen(mapa->Image_File.c_str()), mapa);
    --cuenta;
  }
  void Vacia() {
    por_fichero.clear();
    por_imagen.clear();
    cuenta = 0;
  }
};

TIndiceMapas::TIndiceMapas(TElementoGPS* padre)
    : TElementoGPS(TipoObj_Generico, padre), indices_(std::make_unique<TIndices>()) {}

// Vacia_Listas deletes the entries that nobody holds and moves the held ones to the withdrawn
// list. The catalogue's lock is taken before the section, the same order as when Retira runs under
// a write lock.
TIndiceMapas::~TIndiceMapas() {
  TThreadBlockElem lock(this, BlockElem_Escritura);
  Vacia_Listas();
  // Entries that holders keep outlive the catalogue: they lose their parent.
  TCriticalSectionLock seccion(&estado_->seccion, true);
  for (int32_t i = 0; i < estado_->retiradas.Count(); ++i) {
    if (estado_->retiradas.Exists(i)) estado_->retiradas[i].SetPadre(nullptr);
  }
  // Forgets the held entries without deleting them: their last holder does that in Suelta.
  estado_->retiradas.Clear(false);
}

// Ends the catalogue's ownership of an entry. One that is held goes to the withdrawn list and is
// deleted by its last holder; one that is not is deleted here, after the section has been left.
// The caller takes it out of the list and the indexes.
void TIndiceMapas::Retira(TChartIndex* mapa) {
  {
    TCriticalSectionLock lock(&estado_->seccion, true);
    if (mapa->retenciones_ > 0) {
      mapa->retirada_ = true;
      estado_->retiradas.Insert(mapa);
      return;
    }
  }
  delete mapa;
}

void TIndiceMapas::Retira(TDemIndex* dem) {
  {
    TCriticalSectionLock lock(&estado_->seccion, true);
    if (dem->retenciones_ > 0) {
      dem->retirada_ = true;
      estado_->retiradas.Insert(dem);
      return;
    }
  }
  delete dem;
}

// Adds to the list and the indexes together, which keeps the count of the indexes equal to
// Maps.Count(). It takes no lock: the caller holds the write lock.
void TIndiceMapas::Pon_Mapa(TChartIndex* mapa) {
  Maps.Add(mapa);
  indices_->Pon(mapa);
}

void TIndiceMapas::Quita_Mapa(int32_t i) {
  if (!Maps.Exists(i)) return;
  TChartIndex* mapa = &Maps[i];
  // The indexes come first: they read the entry's names, and Retira may delete the entry.
  indices_->Quita(mapa);
  // Remove_At takes a position from zero, while Exists and the brackets take an index that starts
  // at Base(). With a base of 1, index 3 is position 2.
  Maps.Remove_At(i - Maps.Base());
  Retira(mapa);
}

void TIndiceMapas::Quita_Dem(int32_t i) {
  if (!Dems.Exists(i)) return;
  TDemIndex* dem = &Dems[i];
  Dems.Remove_At(i - Dems.Base());
  Retira(dem);
}

// Retira settles the fate of each entry, so the lists are then cleared without deleting. Until
// that Clear they hold pointers to deleted entries, which is why callers keep the write lock
// throughout.
void TIndiceMapas::Vacia_Listas() {
  for (int32_t i = Maps.Count() - 1; i >= 0; --i) {
    if (Maps.Exists(i)) Retira(&Maps[i]);
  }
  Maps.Clear(false);
  for (int32_t i = Dems.Count() - 1; i >= 0; --i) {
    if (Dems.Exists(i)) Retira(&Dems[i]);
  }
  Dems.Clear(false);
  indices_->Vacia();
}

// Also forgets the countries and resets the scan flags. The scan's refusals stay.
void TIndiceMapas::Vacia() {
  TThreadBlockElem lock(this, BlockElem_Escritura);
  Vacia_Listas();
  Countries.Clear(true);
  Has_Type1_Maps_Flag = 1;
  Single_Folder_Scanned = 0;
}

bool TIndiceMapas::Load_Index(DString& error) {
  {
    TThreadBlockElem lock(this, BlockElem_Escritura);
    // Maps and grids go even if the file then fails to open. The countries stay until Lee_Indice
    // reaches their part of the file.
    Vacia_Listas();
  }
  TFicheroZKV f;
  DString razon;
  if (!f.Abre(Index_File, FZKV_READ | FZKV_BINARY, &razon)) {
    error = "Error opening index file";
    return false;
  }
  try {
    // A false answer may come with no error text, as for another version or language. Entries read
    // before the failure remain in the lists.
    return Lee_Indice(f, error);
  } catch (TErrorTexto const& e) {
    error = e.what();
    return false;
  }
}

// The order of the reads is the file format and must match Save_Index: version, language, the two
// counts, maps, date of the borders file, countries, grids. A change to one side needs the same
// change to the other.
bool TIndiceMapas::Lee_Indice(TFicheroZKV& f, DString& error) {
  TLectorIndice r(f);
  int32_t version = 0;
  r >> version;
  if (!r.ok || version != kVersionIndice) return false;
  DString idioma;
  r >> idioma;
  // An index saved under another language is refused as a whole.
  if (!r.ok || idioma.Strcmp(TIdiomaDefGPS::Language_Code(-1)) != 0) return false;
  int32_t entradas = 0;
  int32_t n_mapas = 0;
  r >> entradas >> n_mapas;
  // Each map takes at least 35 bytes, so with 3500 bytes left a count above 100 is refused before
  // anything is allocated.
  if (!r.ok || n_mapas < 0 || n_mapas > Quedan(f) / kBytesMinimoMapa) return false;
  for (int32_t i = 0; i < n_mapas; ++i) {
    auto* mapa = new TChartIndex(this);
    DString nombre;
    r >> nombre;
    // Until Pon_Mapa takes it, the entry belongs to this loop, so each failure on the way has to
    // delete it.
    if (!r.ok || !mapa->Read_Binary(f, error)) {
      delete mapa;
      return false;
    }
    TStringNomFitx fitx(nombre);
    // Save_Index stores the name in its encoded form; this is the reverse step.
    fitx.DescodificaNomFitx();
    mapa->nom = fitx;
    DString sin_texto;
    mapa->Check_Calibration(sin_texto);
    mapa->Fit_Calibration();
    TTemps fecha;
    r >> fecha;
    if (!r.ok) {
      delete mapa;
      return false;
    }
    mapa->Time_Stamp = TTempsUTC(fecha);
    mapa->Seen = 0;
    // Locked for one entry at a time, so other threads can read the catalogue during a long load
    // and may see it partly filled.
    TThreadBlockElem lock(this, BlockElem_Escritura);
    Pon_Mapa(mapa);
  }
  TTemps fronteras;
  r >> fronteras;
  if (!r.ok) return false;
  TTemps actual;
  Fichero_Fronteras().Obten_Fecha(actual);
  // If the borders file has changed since the save, the load fails here, before the countries are
  // touched.
  if (!Misma_Fecha(actual, fronteras)) return false;
  int32_t n_paises = 0;
  r >> n_paises;
  if (!r.ok) return false;
  // Tested before the check against the remaining bytes, because this case also deletes the index
  // file. The file is closed first, as an open file may not be deletable.
  if (n_paises > kMaxPaises) {
    f.Cierra();
    TFitxUtils::Delete_File(Index_File);
    return false;
  }
  if (n_paises < 0 || n_paises > Quedan(f) / kBytesMinimoPais) return false;
  {
    TThreadBlockElem lock(this, BlockElem_Escritura);
    Countries.Clear(true);
  }
  for (int32_t i = 0; i < n_paises; ++i) {
    TPaisIndice pais;
    DString fichero;
    r >> pais.Name >> fichero >> pais.Id_A >> pais.Id_B >> pais.Shown_Name;
    if (!r.ok) return false;
    // The country's file name is stored as it is, without the encoding that map and grid names
    // get.
    pais.File = fichero;
    // Add_Countries_From has converted the names to code page 65001, UTF-8, before they are
    // stored, so here the code page is set and not converted again.
    pais.Name.SetCodepage(65001);
    pais.Shown_Name.SetCodepage(65001);
    TThreadBlockElem lock(this, BlockElem_Escritura);
    Countries.Add(&pais);
  }
  int32_t n_dems = 0;
  r >> n_dems;
  if (!r.ok || n_dems < 0 || n_dems > Quedan(f) / kBytesMinimoDem) return false;
  for (int32_t i = 0; i < n_dems; ++i) {
    auto* dem = new TDemIndex(this);
    DString nombre;
    r >> nombre;
    if (!r.ok || !dem->Read_Record(f)) {
      delete dem;
      return false;
    }
    TStringNomFitx fitx(nombre);
    fitx.DescodificaNomFitx();
    dem->nom = fitx;
    TTemps fecha;
    // The date is not kept in the entry, but it has to be read to bring the file to the next
    // record.
    r >> fecha;
    if (!r.ok) {
      delete dem;
      return false;
    }
    dem->Seen = 0;
    TThreadBlockElem lock(this, BlockElem_Escritura);
    Dems.Add(dem);
  }
  return true;
}

void TIndiceMapas::Save_Index() {
  // Stays 0 on each early return below and becomes 1 after both closes have succeeded.
  Index_In_Step = 0;
  // The save reads every entry and stamps the maps' dates: no change may come between.
  TThreadBlockElem lock(this, BlockElem_Escritura);
  TFicheroZKV f;
  if (!f.Abre(Index_File, FZKV_WRITE | FZKV_BINARY | FZKV_SAFE_SAVE)) return;
  // A record that cannot be written leaves no index at all, so that the next start scans again
  // rather than trusting the older file.
  auto abandona = [&]() {
    // The unfinished writing is given up before the index file is deleted.
    f.Abandona();
    TFitxUtils::Delete_File(Index_File);
  };
  try {
    f << static_cast<int32_t>(kVersionIndice);
    f << TIdiomaDefGPS::Language_Code(-1);
    f << static_cast<int32_t>(Maps.Count() + Dems.Count());
    f << static_cast<int32_t>(Maps.Count());
    for (int32_t i = 0; i < Maps.Count(); ++i) {
      TChartIndex& mapa = Maps[i];
      TStringNomFitx nombre(mapa.nom);
      // Works on a copy: the entry's own name must stay as it is, since the order of the list and
      // the index keys depend on it.
      nombre.CodificaNomFitx();
      f << nombre;
      if (!mapa.Write_Binary(f, 0)) {
        abandona();
        return;
      }
      TTemps fecha;
      Fecha_Entrada(mapa.nom, fecha);
      // The entry in memory receives the same date that goes into the file, so the two agree after
      // the save.
      mapa.Time_Stamp = TTempsUTC(fecha);
      // The cast picks the writing of the base type, the form that Lee_Indice reads back.
      f << static_cast<TTemps const&>(mapa.Time_Stamp);
    }
    TTemps fronteras;
    Fichero_Fronteras().Obten_Fecha(fronteras);
    f << fronteras;
    f << static_cast<int32_t>(Countries.Count());
    for (int32_t i = 0; i < Countries.Count(); ++i) {
      TPaisIndice const& pais = Countries[i];
      f << pais.Name << pais.File << static_cast<int32_t>(pais.Id_A) << static_cast<int32_t>(pais.Id_B)
        << pais.Shown_Name;
    }
    f << static_cast<int32_t>(Dems.Count());
    for (int32_t i = 0; i < Dems.Count(); ++i) {
      TDemIndex& dem = Dems[i];
      TStringNomFitx nombre(dem.nom);
      nombre.CodificaNomFitx();
      f << nombre;
      dem.Write_Record(f);
      TTemps fecha;
      dem.nom.Obten_Fecha(fecha);
      f << fecha;
    }
  } catch (TErrorTexto const&) {
    abandona();
    return;
  }
  // The first close ends the writing, the second puts the safe save in place; a failure of either
  // keeps the previous index.
  if (!f.Cierra() || !f.Cierra()) return;
  RegistraComun("Guarda_Fichero_Indice-6", false);
  Index_In_Step = 1;
}

// ---- Lookups ----

int32_t TIndiceMapas::Ultimo_Mapa(TStringNomFitx const& nombre) const {
  // Runs backwards, so the highest index wins among equal names: for a, b, b the search for b
  // gives 2. The answer is -1 when there is none.
  for (int32_t i = Maps.Count() - 1; i >= 0; --i) {
    if (Maps.Exists(i) && std::strcmp(Maps[i].nom.c_str(), nombre.c_str()) == 0) return i;
  }
  return -1;
}

int32_t TIndiceMapas::Ultimo_Dem(TStringNomFitx const& nombre) const {
  for (int32_t i = Dems.Count() - 1; i >= 0; --i) {
    if (Dems.Exists(i) && std::strcmp(Dems[i].nom.c_str(), nombre.c_str()) == 0) return i;
  }
  return -1;
}

TChartIndex* TIndiceMapas::Find_Map_By_File(TStringNomFitx const& nombre) {
  TThreadBlockElem lock(this, BlockElem_Lectura);
  TChartIndex sonda(nullptr);
  sonda.nom = nombre;
  // The position where the probe would be inserted is where an equal entry would be. It equals
  // Count() when the name sorts after the others, so the range is tested before the entry is read.
  int32_t const i = Maps.Insert_Position(&sonda);
  if (i < Maps.Count() && Maps[i] == sonda) return &Maps[i];
  return nullptr;
}

TDemIndex* TIndiceMapas::Find_Dem_By_File(TStringNomFitx const& nombre) {
  TThreadBlockElem lock(this, BlockElem_Lectura);
  TDemIndex sonda(nullptr);
  sonda.nom = nombre;
  int32_t const i = Dems.Insert_Position(&sonda);
  if (i < Dems.Count() && Dems[i] == sonda) return &Dems[i];
  return nullptr;
}

// Goes through the list in order and takes the first map whose image is the full path or the bare
// file name. It takes no lock; its callers hold the read lock.
TChartIndex* TIndiceMapas::Busca_Mapa_Imagen(TStringNomFitx const& path) {
  TStringNomFitx const solo(path.nom_fitx_ext());
  for (int32_t i = 0; i < Maps.Count(); ++i) {
    TStringNomFitx const imagen(Maps[i].Image_File);
    if (imagen.IsEmpty()) continue;
    if (imagen == path || imagen == solo) return &Maps[i];
  }
  return nullptr;
}

TChartIndex* TIndiceMapas::Find_Map_By_Image(TStringNomFitx const& path) {
  TThreadBlockElem lock(this, BlockElem_Lectura);
  return Busca_Mapa_Imagen(path);
}

// Rebuilds both indexes from the list, after which their count matches it and the quick lookups
// apply again. The caller provides the lock.
void TIndiceMapas::Reindexa() {
  indices_->Vacia();
  for (int32_t i = 0; i < Maps.Count(); ++i) {
    if (Maps.Exists(i)) indices_->Pon(&Maps[i]);
  }
}

// Takes the write lock although it answers a question: it drops a refusal whose file has changed
// date, so that the file is tried again, and marks the others as seen.
bool TIndiceMapas::Rechazado(TStringNomFitx const& nombre, TTemps const& fecha) {
  TThreadBlockElem lock(this, BlockElem_Escritura);
  auto it = indices_->rechazados.find(nombre.c_str());
  if (it == indices_->rechazados.end()) return false;
  if (!Misma_Fecha(it->second.fecha, fecha)) {
    indices_->rechazados.erase(it);
    return false;
  }
  it->second.visto = true;
  return true;
}

void TIndiceMapas::Rechaza(TStringNomFitx const& nombre, TTemps const& fecha) {
  TThreadBlockElem lock(this, BlockElem_Escritura);
  // Creates the record, or renews the one the file already has with the new date.
  TIndices::TRechazo& r = indices_->rechazados[nombre.c_str()];
  r.fecha = fecha;
  r.visto = true;
}

// Drops the refusals not met since the last call and clears the mark on the rest. A file refused
// in one scan and absent from the next survives the first call, unmarked, and goes in the second.
void TIndiceMapas::Olvida_Rechazos_No_Vistos() {
  auto& rechazados = indices_->rechazados;
  for (auto it = rechazados.begin(); it != rechazados.end();) {
    if (!it->second.visto) {
      it = rechazados.erase(it);
    } else {
      it->second.visto = false;
      ++it;
    }
  }
}

TChartIndex* TIndiceMapas::Mapa_Por_Fichero(TStringNomFitx const& nombre) {
  TThreadBlockElem lock(this, BlockElem_Lectura);
  // The indexes are out of step with the list, so the search goes by the list's order.
  // Find_Map_By_File takes the read lock again inside this one.
  if (indices_->cuenta != Maps.Count()) return Find_Map_By_File(nombre);
  auto it = indices_->por_fichero.find(nombre.c_str());
  return it != indices_->por_fichero.end() ? it->second : nullptr;
}

TChartIndex* TIndiceMapas::Mapa_Por_Imagen(TStringNomFitx const& path) {
  TThreadBlockElem lock(this, BlockElem_Lectura);
  if (indices_->cuenta != Maps.Count()) return Busca_Mapa_Imagen(path);
  // The first in the catalogue's order of those whose image is the path or its bare name.
  TStringNomFitx const solo(path.nom_fitx_ext());
  TChartIndex* primero = nullptr;
  for (std::string const& clave : {TIndices::Clave_Imagen(path.c_str()), TIndices::Clave_Imagen(solo.c_str())}) {
    if (clave.empty()) continue;
    auto [a, b] = indices_->por_imagen.equal_range(clave);
    for (auto it = a; it != b; ++it) {
      // The multimap does not follow the catalogue's order among different images, so the smallest
      // entry is sought by comparison. That gives the same choice as a walk through the sorted
      // list.
      if (primero == nullptr || *it->second < *primero) primero = it->second;
    }
  }
  return primero;
}

// Compares bare names without regard to case, so the folder of the given name has no influence.
// Each entry is tried by its own file and then by its image, and the first entry that fits either
// way wins.
int32_t TIndiceMapas::Busca_Ruta(TStringNomFitx const& nombre) {
  char const* solo = nombre.nom_fitx_ext();
  if (*solo == 0) return -1;
  for (int32_t i = 0; i < Maps.Count(); ++i) {
    TChartIndex const& mapa = Maps[i];
    if (Dstrcmpi(mapa.nom.nom_fitx_ext(), solo) == 0) return i;
    TStringNomFitx const imagen(mapa.Image_File);
    if (!imagen.IsEmpty() && Dstrcmpi(imagen.nom_fitx_ext(), solo) == 0) return i;
  }
  return -1;
}

bool TIndiceMapas::Find_File_Path(TStringNomFitx& nombre) {
  TThreadBlockElem lock(this, BlockElem_Lectura);
  int32_t const i = Busca_Ruta(nombre);
  if (i < 0) return false;
  // The caller's name becomes the map's file, also when it was the image that matched.
  nombre = Maps[i].nom;
  return true;
}

// Two names are duplicates when they lead to the same entry, so a map's file and its image count
// as one. The first stays as it is and the later ones are marked.
void TIndiceMapas::Mark_Duplicates(Vector<DString>& nombres) {
  TThreadBlockElem lock(this, BlockElem_Lectura);
  VectorP<TChartIndex> vistos(10, 10, false);
  for (int32_t i = 0; i < nombres.Count(); ++i) {
    if (!nombres.Exists(i)) continue;
    TStringNomFitx const nombre(nombres[i]);
    int32_t const j = Busca_Ruta(nombre);
    if (j < 0) continue;
    if (vistos.Find(&Maps[j]) >= 0) {
      DString marcado("*");
      // The mark replaces the first character: "/m/a.imp" becomes "*m/a.imp". There is a character
      // to replace, because Busca_Ruta answers -1 for a name without a file part.
      marcado += nombres[i].c_str() + 1;
      nombres[i] = marcado;
    } else {
      vistos.Insert(&Maps[j]);
    }
  }
}

// ---- Countries ----

void TIndiceMapas::Add_Countries_From(TMapaVectorialBase& mapa, TStringNomFitx const& fichero) {
  TThreadBlockElem lock(this, BlockElem_Escritura);
  for (int32_t i = 0; i < Countries.Count(); ++i) {
    // A file's countries are added once; a second call for the same file changes nothing.
    if (Countries[i].File == fichero) return;
  }
  bool const con_mostrados = mapa.nombres_localizados.Count() > 0;
  for (int32_t i = 0; i < mapa.nombres.Count(); ++i) {
    if (!mapa.nombres.Exists(i)) continue;
    TPaisIndice pais;
    pais.Name = mapa.nombres[i];
    pais.File = fichero;
    pais.Id_A = mapa.id_red;
    pais.Id_B = mapa.valor_red;
    // Localized names go by the same position as the plain ones, and a gap takes the plain name.
    // The copy is made before the conversions below, so each text is converted once.
    pais.Shown_Name = con_mostrados && mapa.nombres_localizados.Exists(i) ? mapa.nombres_localizados[i] : pais.Name;
    pais.Name.ChangeCodepage(65001);
    pais.Shown_Name.ChangeCodepage(65001);
    Countries.Add(&pais);
  }
}

bool TIndiceMapas::Find_Country_File(DString const& texto, TStringNomFitx& fichero) {
  TThreadBlockElem lock(this, BlockElem_Lectura);
  DString buscado(texto);
  // Converted to UTF-8 like the stored names, and then put in capitals like them, so that both
  // sides of the comparison have the same form.
  buscado.ChangeCodepage(65001);
  buscado = Mayusculas(buscado);
  for (int32_t i = 0; i < Countries.Count(); ++i) {
    TPaisIndice const& pais = Countries[i];
    if (Mayusculas(pais.Name) == buscado || Mayusculas(pais.Shown_Name) == buscado) {
      fichero = pais.File;
      return true;
    }
  }
  return false;
}

bool TIndiceMapas::Find_Country_File_By_Ids(int32_t a, int32_t b, TStringNomFitx& fichero) {
  TThreadBlockElem lock(this, BlockElem_Lectura);
  for (int32_t i = 0; i < Countries.Count(); ++i) {
    // Both ids must agree; the first country with that pair gives the file.
    if (Countries[i].Id_A == a && Countries[i].Id_B == b) {
      fichero = Countries[i].File;
      return true;
    }
  }
  return false;
}

namespace {
int Compara_Textos(DString const* a, DString const* b, void*) {
  int const c = std::strcmp(a->c_str(), b->c_str());
  // Reduces the result to -1, 0 or 1, as strcmp promises no more than its sign.
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
}  // namespace

void TIndiceMapas::Country_Names(Vector<DString>& nombres) {
  nombres.Clear(true);
  {
    TThreadBlockElem lock(this, BlockElem_Lectura);
    for (int32_t i = 0; i < Countries.Count(); ++i) nombres.Add(&Countries[i].Shown_Name);
  }
  // Sorts the caller's own copies after the lock is released, so the catalogue is not held up.
  // Fewer than two names need no sorting.
  if (nombres.Count() > 1) nombres.QuickSort(0, nombres.Count() - 1, Compara_Textos, nullptr);
}

int32_t TIndiceMapas::Country_Count() {
  TThreadBlockElem lock(this, BlockElem_Lectura);
  return Countries.Count();
}

// ---- Element ----

bool TIndiceMapas::Busca_Elemento_GPS(TElementoGPS const& elemento) const {
  TThreadBlockElem lock(const_cast<TIndiceMapas*>(this), BlockElem_Lectura);
  for (int32_t i = 0; i < Maps.Count(); ++i) {
    // Compares addresses, so an equal entry that is a different object does not count.
    if (&Maps[i] == &elemento) return true;
  }
  for (int32_t i = 0; i < Dems.Count(); ++i) {
    if (&Dems[i] == &elemento) return true;
  }
  return false;
}

// The write lock covers both loops, so a reader does not find some entries in the old datum and
// others in the new.
void TIndiceMapas::Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) {
  TThreadBlockElem lock(this, BlockElem_Escritura);
  for (int32_t i = 0; i < Maps.Count(); ++i) Maps[i].Cambia_Datums_Todo(datum_desde, datum_hacia);
  for (int32_t i = 0; i < Dems.Count(); ++i) Dems[i].Cambia_Datums_Todo(datum_desde, datum_hacia);
}

int64_t TIndiceMapas::Memory_Use() {
  TThreadBlockElem lock(this, BlockElem_Lectura);
  // Grids count at a fixed size, 10 of them as 3040 bytes, while each map reports its own. The
  // countries and the indexes are not part of the sum.
  int64_t total = kMemoriaDem * Dems.Count();
  for (int32_t i = 0; i < Maps.Count(); ++i) total += Maps[i].Memory_Used(false);
  return total;
}
