/*
 * Keeps a tree of the data files of one element kind, read from disk only when a node is asked for
 * its children. ObtenHijos starts Rellena on an unscanned or stale node, Rellena fills hijos
 * through Explora_Carpeta, and a long result is split by Agrupa_Por_Fecha. The nodes of a tree
 * share one root through dueno, which supplies the kind, the switches and the context menu. A
 * rescan frees the old nodes, so node pointers from an earlier listing must not be kept across the
 * next one. A file node only refers to the element it opened; the document at the top of the tree
 * holds it.
 */
#include "engine/facade/manager_files.h"

#include <algorithm>
#include <vector>

#include "engine/base/iterador_fitx.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/vector_comandas.h"
#include "engine/tracks/gpx_kml.h"

namespace {
constexpr int32_t kComandaCargarBalizas = 413;
constexpr int32_t kComandaNuevaRuta = 803;
constexpr int32_t kIconoTrack = 3;
constexpr int32_t kIconoBalizas = 4;
constexpr int32_t kIconoFichero = 5;
constexpr int32_t kIconoNodo = 9;

// The number of the date part of a display name ("2009-05-01 ..."): the year at characters 0 to 3
// (1900 to 2100), the month at 5 and 6, the day at 8 and 9; 0 when the name is too short for the part
// or the characters are not digits.
int32_t Numero_Fecha(DString const& nombre, int32_t nivel) {
  // For "2009-05-01 walk", level 1 starts at character 5 and takes two digits, "05", giving 5.
  int32_t const desde = nivel == 0 ? 0 : nivel == 1 ? 5 : 8;
  int32_t const cifras = nivel == 0 ? 4 : 2;
  if (nombre.strlen() < desde + cifras) return 0;
  int32_t n = 0;
  for (int32_t k = desde; k < desde + cifras; ++k) {
    // The separators at 4 and 7 are not checked, so "2009_05_01" reads like "2009-05-01".
    char const c = nombre[k];
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  // The year range keeps names that merely start with four digits, such as "0123.gpx", out of the
  // groups.
  if (nivel == 0 && (n < 1900 || n > 2100)) return 0;
  return n;
}

bool Mismo_Nombre(TStringNomFitx const& a, TStringNomFitx const& b) { return a.Strcmpi(b.c_str()) == 0; }
}  // namespace

TManagerFiles::TManagerFiles(TElementoGPS* padre, TManagerFilesMain* dueno, int32_t tipo_nodo)
    : TElementoGPS(TipoObj_ManagerFiles, padre), tipo_nodo(tipo_nodo), dueno(dueno) {
  // The root passes a null owner here and sets dueno and the kind in its own constructor body.
  if (dueno != nullptr) tipo_elemento = dueno->tipo_elemento;
}

TManagerFiles::~TManagerFiles() = default;

void TManagerFiles::ObtenHijos(VectorP<TElementoGPS>& lista) {
  // A date group must not be scanned: Rellena would free the nodes placed in it and find no folder
  // to read.
  if (tipo_nodo != kNodoGrupoFecha) {
    if (explorado == 0) {
      Rellena();
    } else {
      TTempsUTC ahora;
      ahora.Set_Ahora();
      if (ahora.Unix_Seconds() - hora_exploracion.Unix_Seconds() > kSegundosReexplorar) Rellena();
    }
  }
  bool const oculta = dueno != nullptr && dueno->oculta_cargados != 0;
  TElementoGPS* documento = oculta ? Documento() : nullptr;
  // Only entries the caller had already put in the list are compared; the nodes added by this loop
  // are not checked against each other.
  int32_t const previos = lista.Count();
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    if (!hijos.Exists(i)) continue;
    TManagerFiles& hijo = hijos[i];
    if (oculta && hijo.tipo_nodo != kNodoGrupoFecha) {
      bool ya = false;
      for (int32_t k = lista.Base(); k < lista.Base() + previos && !ya; ++k) {
        ya = lista.Exists(k) && Mismo_Nombre(lista[k].nom, hijo.nom);
      }
      // Folders are never looked up in the document, and when the top of the tree is this node
      // itself there is no document to ask.
      if (!ya && hijo.tipo_nodo == kNodoFichero && documento != nullptr && documento != this) {
        ya = documento->Busca_Elemento_GPS_nom(hijo.nom) != nullptr;
      }
      if (ya) continue;
    }
    lista.Insert(&hijo);
  }
}

TElementoGPS* TManagerFiles::Documento() { return GetMain(); }

bool TManagerFiles::Es_Del_Tipo(TStringNomFitx const& fichero) const {
  // A GPX file may hold tracks, routes or waypoints, so its contents decide and not its extension.
  if (fichero.es_extension("gpx")) return GPX_File_Contains(fichero, tipo_elemento);
  return Element_Type_From_Extension(fichero) == tipo_elemento;
}

int32_t TManagerFiles::Explora_Carpeta(TStringNomFitx const& carpeta) {
  if (carpeta.IsEmpty()) return 0;
  TStringNomFitx patron;
  patron.Set_Path_y_Fitx(carpeta.c_str(), "*.*");
  TIteradorFitx it(patron);
  TElementoGPS* documento = Documento();
  int32_t ficheros = 0;
  // An unreadable folder gives no entries: the node stays empty.
  while (it.Siguiente()) {
    TStringNomFitx const& ruta = it.actual;
    char const* nombre = ruta.nom_fitx_ext();
    // Besides hidden names this drops "." and "..", which would make the tree endless.
    if (nombre == nullptr || nombre[0] == '.' || nombre[0] == '\0') continue;
    int32_t tipo = kNodoCarpeta;
    // Folders are added whatever they contain; their own files are read only when that node lists
    // its children.
    if (!it.es_carpeta) {
      if (!Es_Del_Tipo(ruta)) continue;
      tipo = kNodoFichero;
    }
    TManagerFiles* hijo = New_Child(tipo);
    hijo->nom = ruta;
    hijo->nombre_mostrado = nombre;
    if (tipo == kNodoFichero) {
      TStringNomFitx buscado(ruta);
      // Rescanning makes new nodes, so the link to an element that is already open has to be found
      // again by path.
      hijo->elemento_cargado = documento != nullptr && documento != this ? documento->Busca_Elemento_GPS_nom(buscado)
                                                                         : nullptr;
      ++ficheros;
    }
    hijos.Insert(hijo);
  }
  return ficheros;
}

void TManagerFiles::Rellena() {
  hijos.Clear(true);
  int32_t ficheros = 0;
  if (tipo_nodo == kNodoCarpeta) {
    ficheros = Explora_Carpeta(nom);
  } else if (tipo_nodo == kNodoRaiz && dueno != nullptr) {
    if (!dueno->carpeta.IsEmpty()) {
      ficheros = Explora_Carpeta(TStringNomFitx(dueno->carpeta));
    } else {
      TConfigFolderList& datos = TConfig::Global().Data;
      // The counts of the data folders add up: 6 files in one and 5 in another make 11, which is
      // over the limit of 10.
      for (int32_t i = 0; i < datos.Count(); ++i) ficheros += Explora_Carpeta(TStringNomFitx(datos.Folder(i)));
    }
  }
  if (ficheros > kMaxSinAgrupar) Agrupa_Por_Fecha(0);
  // Set even when nothing was found, so an empty folder is not read again until its scan is stale.
  explorado = 1;
  hora_exploracion.Set_Ahora();
}

// Works on the children already in hijos, folders included, and calls itself on each group that is
// still too large. With 12 files of May 2009 the year group "2009" is split into "2009-05", and
// that one again by day.
void TManagerFiles::Agrupa_Por_Fecha(int32_t nivel) {
  std::vector<TManagerFiles*> todos;
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    if (hijos.Exists(i)) todos.push_back(&hijos[i]);
  }
  hijos.Clear(false);
  // Within one folder this brings names with the same date together, which the loop below needs:
  // it compares a node only with the last group made.
  std::stable_sort(todos.begin(), todos.end(), [](TManagerFiles const* a, TManagerFiles const* b) {
    return a->nom.Strcmpi(b->nom.c_str()) < 0;
  });
  std::vector<TManagerFiles*> grupos;
  std::vector<TManagerFiles*> sueltos;
  for (TManagerFiles* hijo : todos) {
    int32_t const n = Numero_Fecha(hijo->nombre_mostrado, nivel);
    if (n <= 0) {
      sueltos.push_back(hijo);
      continue;
    }
    if (grupos.empty() || grupos.back()->valor_grupo != n) {
      TManagerFiles* grupo = New_Child(kNodoGrupoFecha);
      grupo->nom = nom;
      grupo->valor_grupo = n;
      grupo->nivel_grupo = nivel;
      DString etiqueta;
      if (nivel == 0) {
        etiqueta.Dsprintf("%04d", static_cast<int>(n));
      } else {
        etiqueta.Dsprintf("%02d", static_cast<int>(n));
        // A nested group extends the label of the group being split: "2009" and month 5 give
        // "2009-05".
        etiqueta = nombre_mostrado + "-" + etiqueta;
      }
      grupo->nombre_mostrado = etiqueta;
      grupo->explorado = 1;
      grupos.push_back(grupo);
    }
    // The parent must follow the move, since Modifica_Visible climbs from a file through its
    // groups to the scanned node.
    hijo->SetPadre(grupos.back());
    grupos.back()->hijos.Insert(hijo);
  }
  for (TManagerFiles* grupo : grupos) {
    // The day is the last level, so more than 10 files of one day stay together.
    if (nivel < 2 && grupo->hijos.Count() > kMaxSinAgrupar) grupo->Agrupa_Por_Fecha(nivel + 1);
    hijos.Insert(grupo);
  }
  for (TManagerFiles* hijo : sueltos) hijos.Insert(hijo);
}

void TManagerFiles::Nom__Elemento(DString& nombre) {
  if (!nombre_mostrado.IsEmpty()) {
    nombre = nombre_mostrado;
  } else {
    TElementoGPS::Nom__Elemento(nombre);
  }
}

TDibIGyMask* TManagerFiles::GetIcon(int32_t& indice_icono, TStringNomFitx& /*fitx_icono*/) {
  if (tipo_nodo != kNodoFichero) {
    indice_icono = kIconoNodo;
  } else if (tipo_elemento == TipoObj_Track) {
    indice_icono = kIconoTrack;
  } else if (tipo_elemento == TipoObj_Balizas) {
    indice_icono = kIconoBalizas;
  } else {
    indice_icono = kIconoFichero;
  }
  return nullptr;
}

bool TManagerFiles::Visible_Modificable() {
  return tipo_nodo == kNodoFichero && dueno != nullptr && dueno->ofrece_visible != 0;
}

TElementoGPS* TManagerFiles::Elemento_Cargado_Vigente() {
  if (elemento_cargado == nullptr) return nullptr;
  // Compared by address only: an element the document closed may be gone already.
  TElementoGPS* documento = Documento();
  // If the document closed the file and opened it again, the path is found but the address
  // differs, and the old link is dropped.
  TStringNomFitx buscado(nom);
  if (documento == nullptr || documento == this || documento->Busca_Elemento_GPS_nom(buscado) != elemento_cargado) {
    elemento_cargado = nullptr;
  }
  return elemento_cargado;
}

void TManagerFiles::Modifica_Visible(bool visible) {
  if (!Visible_Modificable()) return;
  TElementoGPS* documento = Documento();
  TElementoGPS* cargado = Elemento_Cargado_Vigente();
  if (visible && cargado == nullptr && documento != nullptr && documento != this) {
    TStringNomFitx nombre(nom);
    elemento_cargado = documento->LoadElement(nombre);
    // The file may have gone since the scan: the document reported it, and the list is read again
    // at its next request.
    if (elemento_cargado == nullptr && padre != nullptr && padre->Tipo_Obj() == TipoObj_ManagerFiles) {
      TManagerFiles* nodo = static_cast<TManagerFiles*>(padre);
      // Date groups are never scanned themselves, so the climb goes on to the folder or root whose
      // cleared flag triggers the new scan.
      while (nodo->tipo_nodo == kNodoGrupoFecha && nodo->GetPadre() != nullptr &&
             nodo->GetPadre()->Tipo_Obj() == TipoObj_ManagerFiles) {
        nodo = static_cast<TManagerFiles*>(nodo->GetPadre());
      }
      nodo->explorado = 0;
    }
  } else if (!visible && cargado != nullptr && documento != nullptr) {
    documento->DeleteElement(cargado, 0);
    elemento_cargado = nullptr;
  }
  // The box follows the outcome and not the request: after a failed load it stays unticked.
  TElementoGPS::Modifica_Visible(elemento_cargado != nullptr);
}

int32_t TManagerFiles::TieneHijos() const {
  if (explorado == 0 && (tipo_nodo == kNodoRaiz || tipo_nodo == kNodoCarpeta)) return 1;
  return hijos.Count();
}

bool TManagerFiles::Busca_Elemento_GPS(TElementoGPS const& elemento) const {
  if (&elemento == this) return true;
  // Searches only nodes that exist already; it does not start a scan.
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    if (hijos.Exists(i) && hijos[i].Busca_Elemento_GPS(elemento)) return true;
  }
  return false;
}

bool TManagerFiles::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS /*flags_menu*/, int32_t /*punto*/) {
  // The call goes to the root's virtual method, so a derived root sets the menu for its whole
  // tree.
  return dueno != nullptr && dueno->SetMenuPopup_Node(menu, *this);
}

TManagerFiles* TManagerFiles::New_Child(int32_t tipo) { return new TManagerFiles(this, dueno, tipo); }

TManagerFilesMain::TManagerFilesMain(TElementoGPS* padre, int32_t tipo)
    : TManagerFiles(padre, nullptr, kNodoRaiz) {
  // As its own owner, the root passes the same dueno checks as the nodes below it.
  dueno = this;
  tipo_elemento = tipo;
}

void TManagerFilesMain::Set_Up(char const* carpeta_datos, char const* sub, int32_t tipo, bool salta_cargados) {
  // A null folder becomes an empty one, which makes Rellena use the configured data folders.
  carpeta = carpeta_datos != nullptr ? carpeta_datos : "";
  subcarpeta = sub != nullptr ? sub : "";
  tipo_elemento = tipo;
  oculta_cargados = salta_cargados ? 1 : 0;
  // Existing nodes copied the former kind when they were made, so they have to go.
  Reset();
}

void TManagerFilesMain::Reset() {
  elemento_cargado = nullptr;
  hijos.Clear(true);
  explorado = 0;
}

bool TManagerFilesMain::SetMenuPopup_Node(TVectorComandas& /*menu*/, TManagerFiles& /*nodo*/) { return true; }

bool TManagerFilesWpts::SetMenuPopup_Node(TVectorComandas& menu, TManagerFiles& /*nodo*/) {
  menu.Anyade_Comanda(kComandaCargarBalizas, false, nullptr, nullptr, nullptr, -1);
  return true;
}

bool TManagerFilesRtes::SetMenuPopup_Node(TVectorComandas& menu, TManagerFiles& /*nodo*/) {
  menu.Anyade_Comanda(kComandaNuevaRuta, false, nullptr, nullptr, nullptr, -1);
  return true;
}
