// The optional parts of a vector map's header that hand their data to other objects: the border
// polygon, the road networks and the companion raster.

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/navigation/red_mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

// The "Mapas" lines of the steps, in the order of TPasoApertura.
constexpr int32_t kLineaEstilos = 217;
constexpr int32_t kLineaRed = 218;
constexpr int32_t kLineaIndice = 219;
constexpr int32_t kLineaNiveles = 220;
constexpr int32_t kLineasPaso[] = {kLineaEstilos, kLineaRed, kLineaIndice, kLineaNiveles};

}  // namespace

void TMapaVectorialFast::Monitor_Step(TMonitorProc* monitor, TPasoApertura paso) {
  if (monitor == nullptr) return;
  int32_t const linea = kLineasPaso[paso];
  monitor->Set_Texto_Proceso(TIdiomaDefGPS::Texto('K', linea).c_str());
  // The road networks and the levels take long enough to show their step at once.
  if (paso == kPasoRed || paso == kPasoNiveles) monitor->Actu();
}

bool TMapaVectorialFast::Read_Border(TPolilineaCoords* borde) {
  TPolilineaCoords local;
  if (!local.Read_Binary(fichero, true)) return false;
  DString no_valida;
  if (borde != nullptr && local.Valida(no_valida)) {
    // Stored in the map's datum, like the corner points.
    local.Cambia_Datums_Todo(datum, -1);
    borde->Copy_From(local);
    borde->Update_Extent();
  }
  return true;
}

bool TMapaVectorialFast::Read_Road_Block(int64_t inicio, int64_t largo, TMonitorProc* monitor, DString& error) {
  Monitor_Step(monitor, kPasoRed);
  if (!redes->Read_Networks(fichero, true, datum, monitor, error)) return false;
  // A stream reader that ran past its block would have read the rows after it as networks.
  if (fichero.PosActual64() > inicio + largo) {
    redes->Vacia();
    error = "Error reading routing info";
    return false;
  }
  redes->Set_Identificacion(id_red, valor_red);
  // Toll flags mean nothing in older files; the primary flag stays, the network keeps its extra table.
  if (version < 23) redes->primera->peajes_validos = 0;
  return true;
}

void TMapaVectorialFast::Read_Companion_Raster(TStringNomFitx const& nombre, DString& error) {
  TStringNomFitx rmapf(nombre);
  rmapf.Cambia_Ext("rmapf");
  if (!rmapf.Verifica_Existencia_Archivo()) return;
  delete raster_companero;
  raster_companero = new TDibIGformat();
  // A picture that does not load leaves its text, never a failed map.
  raster_companero->Lee(rmapf.c_str(), error);
  tiene_3d = 1;
}

bool TMapaVectorialFast::Has_Road_Network() { return redes != nullptr && redes->primera->Is_Loaded(); }

TRedesMapa* TMapaVectorialFast::Get_Road_Network(TPuntoCoord const&, float) {
  return Has_Road_Network() ? redes : nullptr;
}
