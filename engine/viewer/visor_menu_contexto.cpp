// The context menu of a long press on the map or on an element: the general entries of the map
// window, then the element's own.

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/elemento_gps.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/vector_comandas.h"
#include "engine/viewer/visor_quorv_gps_comun.h"

namespace {

// Flag bit value 2: the element's own entries only.
constexpr EFlagsContextMenuElemGPS kSoloElemento = 2;
constexpr int32_t kSeparador = 10;
// The general submenu, and the entries after it.
constexpr int32_t kComandaNoBaliza = 450;
constexpr int32_t kComandasSubmenu[] = {868, 2214, 1101};
constexpr int32_t kComandaGeneral = 805;
constexpr int32_t kComandasMapa[] = {235, 288};
constexpr int32_t kLineaTituloMenu = 1;

// Types whose menu carries the general part.
bool Con_Parte_General(TElementoGPS const* elemento) {
  if (elemento == nullptr) return true;
  switch (elemento->Tipo_Obj()) {
    case TipoObj_Baliza:
    case TipoObj_Track:
    case TipoObj_Ruta:
    case TipoObj_Mapa:
    case TipoObj_Relieve:
      return true;
    default:
      return false;
  }
}

void Anyade(TVectorComandas& menu, int32_t comanda) { menu.Anyade_Comanda(comanda, false, nullptr, nullptr, nullptr, -1); }

}  // namespace

bool TVisor_QuorvGPS_Comun::Get_Popup_Menu(TVectorComandas& menu, EFlagsContextMenuElemGPS flags,
                                           TElementoGPS* elemento) {
  menu.Vacia();
  bool const solo_elemento = (flags & kSoloElemento) != 0;
  if (!solo_elemento && Is_View_Empty()) return false;
  if (!solo_elemento && Con_Parte_General(elemento)) {
    auto* sub = new TVectorComandas;
    bool const es_baliza = elemento != nullptr && elemento->Tipo_Obj() == TipoObj_Baliza;
    if (!es_baliza) Anyade(*sub, kComandaNoBaliza);
    for (int32_t comanda : kComandasSubmenu) Anyade(*sub, comanda);
    DString titulo = TIdiomaDefGPS::Texto('E', kLineaTituloMenu);
    titulo += "..";
    menu.Anyade_Popup(titulo.c_str(), sub, 0);
    Anyade(menu, kSeparador);
    Anyade(menu, kComandaGeneral);
    if (elemento != nullptr &&
        (elemento->Tipo_Obj() == TipoObj_Mapa || elemento->Tipo_Obj() == TipoObj_Relieve)) {
      for (int32_t comanda : kComandasMapa) Anyade(menu, comanda);
    }
    Anyade(menu, kSeparador);
  }
  if (elemento == nullptr) return false;
  bool const seleccionado_documento = datos != nullptr && elemento == datos->seleccionado;
  return elemento->SetMenuPopup(menu, flags, seleccionado_documento ? indice_punto_seleccionado : -1);
}
