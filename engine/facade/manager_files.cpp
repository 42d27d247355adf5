#include "engine/facade/manager_files.h"

#include "engine/facade/vector_comandas.h"

namespace {
constexpr int32_t kComandaCargarBalizas = 413;
constexpr int32_t kComandaNuevaRuta = 803;
}  // namespace

TManagerFiles::TManagerFiles(TElementoGPS* padre, TManagerFilesMain* dueno, int32_t tipo_nodo)
    : TElementoGPS(TipoObj_ManagerFiles, padre), tipo_nodo(tipo_nodo), dueno(dueno) {
  if (dueno != nullptr) tipo_elemento = dueno->tipo_elemento;
}

TManagerFiles::~TManagerFiles() = default;

void TManagerFiles::ObtenHijos(VectorP<TElementoGPS>& lista) {
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    if (hijos.Exists(i)) lista.Insert(&hijos[i]);
  }
}

int32_t TManagerFiles::TieneHijos() const {
  if (explorado == 0 && (tipo_nodo == kNodoRaiz || tipo_nodo == kNodoCarpeta)) return 1;
  return hijos.Count();
}

bool TManagerFiles::Busca_Elemento_GPS(TElementoGPS const& elemento) const {
  if (&elemento == this) return true;
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    if (hijos.Exists(i) && hijos[i].Busca_Elemento_GPS(elemento)) return true;
  }
  return false;
}

bool TManagerFiles::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS /*flags_menu*/, int32_t /*punto*/) {
  return dueno != nullptr && dueno->SetMenuPopup_Node(menu, *this);
}

TManagerFiles* TManagerFiles::New_Child(int32_t tipo) { return new TManagerFiles(this, dueno, tipo); }

TManagerFilesMain::TManagerFilesMain(TElementoGPS* padre, int32_t tipo)
    : TManagerFiles(padre, nullptr, kNodoRaiz) {
  dueno = this;
  tipo_elemento = tipo;
}

void TManagerFilesMain::Set_Up(char const* carpeta_datos, char const* sub, int32_t tipo, bool salta_cargados) {
  carpeta = carpeta_datos != nullptr ? carpeta_datos : "";
  subcarpeta = sub != nullptr ? sub : "";
  tipo_elemento = tipo;
  oculta_cargados = salta_cargados ? 1 : 0;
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
