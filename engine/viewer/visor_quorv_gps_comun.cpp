/*
 * Builds and tears down the state common to the map viewers, and answers small questions about the
 * view. The constructor takes the colouring field and its limits from the global settings, so
 * later changes there are not picked up here. Saving collects the modified elements and passes
 * them to the prompt stack, and text questions go out through the application's callback.
 */
#include "engine/viewer/visor_quorv_gps_comun.h"

#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/registra.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/sky_painter.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/thread_detallado.h"
#include "engine/navigation/thread_routing.h"

TVisor_QuorvGPS_Comun::TVisor_QuorvGPS_Comun(IDC_QuorvGPS* idc) : dc(idc), cursor_mapa(new TMapCursor()) {
  TConfig& c = TConfig::Global();
  campo_colorear = c.Colorear;
  limites_coloreo.Read(c.Colorv_Parametros.c_str());
}

void TVisor_QuorvGPS_Comun::TLimitesColoreo::Read(char const* palabras) {
  *this = TLimitesColoreo();
  std::vector<std::string> p;
  std::istringstream lector(palabras != nullptr ? palabras : "");
  lector.imbue(std::locale::classic());
  for (std::string palabra; lector >> palabra;) p.push_back(palabra);
  if (p.size() < 5) return;
  auto numero = [](std::string const& t, double& v) {
    char* fin = nullptr;
    v = std::strtod(t.c_str(), &fin);
    // Rejects trailing characters ("12x") as well as "nan" and "inf", which strtod accepts.
    return fin != t.c_str() && *fin == '\0' && std::isfinite(v);
  };
  double valores[5];
  for (size_t i = 0; i < 5; ++i) {
    // Nothing is assigned until all five words parse, so a bad word leaves the defaults. "3 1 0 1
    // 50" gives field 3 with limits 0 and 50.
    if (!numero(p[i], valores[i])) return;
  }
  campo = static_cast<int32_t>(valores[0]);
  con_minimo = valores[1] != 0.0;
  minimo = valores[2];
  con_maximo = valores[3] != 0.0;
  maximo = valores[4];
  if (p.size() >= 7) {
    double bandera = 0.0;
    // An unreadable sixth word just leaves this flag off; the seventh is still taken.
    con_extra = numero(p[5], bandera) && bandera != 0.0;
    texto = p[6].c_str();
  }
}

TVisor_QuorvGPS_Comun::~TVisor_QuorvGPS_Comun() {
  // Ends the threads while every field still exists; fields declared after them would otherwise be
  // destroyed first.
  thread_detallado.reset();
  thread_routing.reset();
  delete cursor_mapa;
  cursor_mapa = nullptr;
}

int32_t TVisor_QuorvGPS_Comun::Save_Modified_Elements() {
  if (datos == nullptr) return 0;
  // The list only names the document's elements; they stay the document's.
  VectorP<TElementoGPS> modificados(0, 10, false);
  datos->Get_Modified_Elements(modificados);
  Push_Save_Prompts(modificados);
  return 0;
}

bool TVisor_QuorvGPS_Comun::Ask_Input_Text(char const* pregunta, char const* titulo, DString const& defecto,
                                           int32_t tipo, int32_t modo) {
  if (callback_input_text == nullptr) return false;
  tipo_pendiente = tipo;
  callback_input_text(callback_input_text_user, titulo != nullptr ? titulo : "", pregunta != nullptr ? pregunta : "",
                      defecto.c_str(), modo);
  return true;
}

bool TVisor_QuorvGPS_Comun::Is_View_Empty() {
  if (dc == nullptr || dc->GetProjection() == nullptr) return true;
  return datos == nullptr || (!datos->flota.Is_Active() && !datos->maps.Has_Maps());
}

double TVisor_QuorvGPS_Comun::Get_View_Scale() {
  if (Is_View_Empty()) return 0.0;
  // The check above guarantees dc and datos, but a live fleet passes it without maps.
  double const mapa = datos->maps.Primary_Map_Scale();
  // A map without a scale of its own gives no ratio.
  if (!(mapa > 0.0)) return 0.0;
  // A view scale of 5 over a map scale of 2.5 gives 2.0.
  return static_cast<double>(dc->GetScale()) / mapa;
}

void TVisor_QuorvGPS_Comun::Log_Recalculation_Failure(TRouteRequest const& peticion) {
  DString linea = "Error Routing: ";
  linea += peticion.Error.c_str();
  RegistraComun(linea.c_str(), false);
}
