// The facade's menus, fields and data: command lists and context menus, field values, opening files,
// walking elements, the bitmap cache, the field alarms and the engine log.

#include "engine/base/registra.h"
#include "engine/elements/cache_bmp.h"
#include "engine/facade/hal_binding.h"
#include "engine/facade/quorv_gps_engine_interface.h"
#include "engine/facade/vector_comandas.h"
#include "engine/geo/punto_coord.h"
#include "engine/gps/error_pr.h"

// Reads the command lists again one by one in a fixed order. A slot with no list is skipped, so
// this can run with only some of the menus set.
void TQuorvGPSEngineInterface::ReloadMenus() {
  Protegida("ReloadMenus", false, [&] {
    // The common log is the engine log once the engine runs.
    RegistraComun("TQuorvGPSEngineInterface::ReloadMenus\n", true);
    // The application's start-up order: the main tool bars, the main menus, then the keys bound from
    // them. A list that cannot be read keeps what it held.
    constexpr int kOrden[kMenus] = {2, 3, 0, 1, 4};
    // The numbers are indexes into menus. The array takes its size from kMenus: if that grew to 6
    // without a sixth number here, the last entry would be 0, so list 0 would be read twice and
    // list 5 not at all.
    for (int i : kOrden) {
      // A fresh text for each list, dropped after the read: a list that fails neither stops the
      // lists after it nor tells the caller.
      DString error;
      if (menus[i] != nullptr) menus[i]->Lee(error);
    }
    return true;
  });
}

// The caller learns of the outcome only through the menu, since the viewer's yes or no ends here.
// Without a viewer the menu stays as it was passed in.
void TQuorvGPSEngineInterface::GetContextMenuMapa(TVectorComandas& menu, EFlagsContextMenuElemGPS flags,
                                                  TElementoGPS* elemento) {
  Protegida("GetContextMenuMapa", false,
            [&] { return visor != nullptr && visor->Get_Popup_Menu(menu, flags, elemento); });
}

void TQuorvGPSEngineInterface::GetContextMenuPolivData(TVectorComandas& menu, TEnumCampo campo) {
  Protegida("GetContextMenuPolivData", false, [&] {
    if (visor == nullptr) return false;
    visor->GetContextMenuPolivData(menu, campo);
    return true;
  });
}

// The value is asked of the viewer's own element, not of one the caller chooses. Without a viewer
// the answer is false and valor is not touched.
bool TQuorvGPSEngineInterface::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                                        bool con_unidad) {
  return Protegida("Retorna_Val_Campo_Global", false, [&] {
    return visor != nullptr && visor->elemento.Retorna_Val_Campo_Global(campo, valor, en_unidad_usuario, con_unidad);
  });
}

bool TQuorvGPSEngineInterface::Abre_Archivos(Vector<TStringNomFitx>& ficheros, TPointIG* soltado, bool ajustar) {
  return Protegida("Abre_Archivos", false, [&] {
    if (visor == nullptr) return false;
    TPuntoCoord suelo;
    // A drop point is given in screen pixels and the viewer wants ground coordinates. With no
    // drop, or a pixel that has no ground under it, the viewer gets a null position and the files
    // are still opened. The position is a local, so its pointer holds only during the call.
    bool const en_suelo = soltado != nullptr && visor->Screen_To_Ground(*soltado, suelo);
    return visor->Abre_Archivos(ficheros, en_suelo ? &suelo : nullptr, ajustar);
  });
}

// Null in gives null out, so a caller can feed the result back in and stop its walk at the first
// null.
TElementoGPS* TQuorvGPSEngineInterface::ElementoGPS_Siguiente_Elem(TElementoGPS* elemento, int32_t paso) {
  return Protegida("ElementoGPS_Siguiente_Elem", static_cast<TElementoGPS*>(nullptr),
                   [&] { return elemento != nullptr ? elemento->Siguiente_Elem(paso) : nullptr; });
}

bool TQuorvGPSEngineInterface::ElementoGPS_Siguientes_Info(TElementoGPS* elemento, DString& texto, bool& hay_anterior,
                                                           bool& hay_siguiente) {
  return Protegida("ElementoGPS_Siguientes_Info", false, [&] {
    return elemento != nullptr && elemento->Siguientes_Info(texto, hay_anterior, hay_siguiente);
  });
}

// The result points at the Dib inside the cache's own entry: it is not the caller's to delete, and
// it lives no longer than that entry.
TDibIG* TQuorvGPSEngineInterface::CacheBMP_Carga_DIB_nomfitx(TStringNomFitx const& fichero) {
  return Protegida("CacheBMP_Carga_DIB_nomfitx", static_cast<TDibIG*>(nullptr), [&]() -> TDibIG* {
    TDibIGyMask* entrada = TCacheBMP::Global().Load_DIB_File(fichero, false);
    return entrada != nullptr ? &entrada->Dib : nullptr;
  });
}

void TQuorvGPSEngineInterface::Comprobar_Alarmas() {
  Protegida("Comprobar_Alarmas", false, [&] {
    if (datos == nullptr) return false;
    datos->flota.Comprobar_Alarmas();
    return true;
  });
}

void TQuorvGPSEngineInterface::Log(char const* texto, bool con_hora) {
  if (texto == nullptr) return;
  Protegida("Log", false, [&] {
    registro->Write(texto, con_hora);
    return true;
  });
}

// The text is taken by value, so the pointer handed on stays good for the whole of the call to
// Log.
void TQuorvGPSEngineInterface::RegistraGPS2(DString texto, bool con_hora) { Log(texto.c_str(), con_hora); }

void TQuorvGPSEngineInterface::GetExtraVersionInfo(DString& texto) {
  Protegida("GetExtraVersionInfo", false, [&] {
    DString version;
    if (!QuorvHAL_GetOSVersion(version)) return false;
    // Appended to what the caller already has in the text. When the system version cannot be read,
    // the function leaves before this and adds nothing.
    texto << "OS " << version.c_str();
    return true;
  });
}
