// The facade's own computations: the application's timer beat with the low-memory line, the scale
// bar, field changes that rename files, the file request of a data field and the storage-card change.

#include <cmath>
#include <cstdint>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/base/unidades.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/datos_subtipo.h"
#include "engine/facade/hal_binding.h"
#include "engine/facade/quorv_gps_engine_interface.h"
#include "engine/geo/punto_coord.h"
#include "engine/gps/error_pr.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/vectormaps/cache_celdas_mpvf.h"
#include "platform/memory_status.h"
#include "platform/tick_count.h"

namespace {

// Points closer than this on the ground (metres) give no bar.
constexpr double kDistanciaMinima = 0.0001;
constexpr TEnumTipoMagnitudes kMagnitudDistancia = 1;
constexpr TEnumUnidades kMetros = 10;
// The bar's length: the short unit allowed, rounded to 1, 1.5, 2, 3, 5 or 7.5 of a power of ten, with
// the unit's name.
constexpr bool kCorta = true;
constexpr int kRedondeo = 1;
constexpr bool kConUnidad = true;
// A distance point queries the great circle.
constexpr int kMetodoDistancia = 1;
// The fields whose value is a file name.
constexpr TEnumCampo kCamposNombreFichero[] = {133, 1201, 1802, 2707};
// An element of this type is a part of its file: its parent owns the file.
constexpr int32_t kTipoParteDeFichero = 52;
// The refusal of a rename, of the engine's own section.
constexpr int kLineaNoRenombrado = 351;

int64_t Kb(int64_t bytes) { return bytes / 1024; }

bool Es_Campo_Nombre_Fichero(TEnumCampo campo) {
  for (TEnumCampo c : kCamposNombreFichero) {
    if (c == campo) return true;
  }
  return false;
}

}  // namespace

void TQuorvGPSEngineInterface::OnTimerBeat() {
  Protegida("OnTimerBeat", false, [&] {
    if (visor != nullptr && visor->Is_CPU100_Mode()) visor->Msg_Timer_Play();
    if (contador_beats == 0) QuorvHAL_DisableUSBFunction();
    if (contador_beats % kBeatsMemoria == 0) {
      plat::MemoryStatus estado;
      plat::GlobalMemoryStatus(estado);
      uint64_t const libre = estado.avail_virtual / 1024;
      if (libre < kKbMemoriaBaja || memoria_baja) {
        int64_t const mapas = datos != nullptr ? datos->maps.Total_Memory_Use() : 0;
        int64_t const documento = datos != nullptr ? datos->Memory_Use() : 0;
        int64_t const interfaz = visor != nullptr ? visor->UI_Memory_Used() : 0;
        DString linea;
        linea.Dsprintf("Memory Low: free=%llukb %lld,%lld,%lld,%lld,%lld,%lld\r\n",
                       static_cast<unsigned long long>(libre),
                       static_cast<long long>(Kb(TCacheBMP::Global().Memory_Size())),
                       static_cast<long long>(Kb(Global_Memory_Use())),
                       static_cast<long long>(Kb(MPVF_Cell_Cache_Memory())), static_cast<long long>(Kb(mapas)),
                       static_cast<long long>(Kb(documento)), static_cast<long long>(Kb(interfaz)));
        registro->Write(linea.c_str(), true);
        memoria_baja = true;
      }
    }
    return true;
  });
  // Counted whatever an owner did, so the first-beat and every-128th steps keep their rhythm.
  ++contador_beats;
}

bool TQuorvGPSEngineInterface::DatosEscala(TPointIG& a, TPointIG& b, DString& texto, double& metros) {
  metros = 0.0;
  bool const medida = Protegida("DatosEscala", false, [&] {
    if (visor == nullptr) return false;
    TPuntoCoord suelo_a;
    TPuntoCoord suelo_b;
    if (!visor->idc.PixelToCoord(a, suelo_a) || !visor->idc.PixelToCoord(b, suelo_b)) return false;
    double const distancia = suelo_a.Distance(suelo_b, kMetodoDistancia);
    // An unset point measures -1: no length either.
    if (!(distancia > kDistanciaMinima)) return false;
    metros = distancia;
    double redondeada = distancia;
    TEnumUnidades unidad = kMetros;
    unidades->Convierte_a_Longitud_Oportuna(redondeada, unidad, texto, kCorta, kRedondeo, kConUnidad);
    double const en_metros = unidades->Convierte(redondeada, kMagnitudDistancia, unidad, kMetros);
    b.x = static_cast<int32_t>(std::trunc(a.x + (b.x - a.x) * en_metros / distancia));
    metros = en_metros;
    return true;
  });
  if (!medida) metros = 0.0;
  return medida;
}

bool TQuorvGPSEngineInterface::Modifica_Campo_Global3(TElementoGPS* elemento, TEnumCampo campo, TValCampo& valor,
                                                      DString& error) {
  return Protegida("Modifica_Campo_Global3", false, [&] {
    if (elemento == nullptr) return false;
    if (!Es_Campo_Nombre_Fichero(campo)) return elemento->Modifica_Campo_Global2(campo, valor, error);
    TElementoGPS* fichero = elemento->Tipo_Obj() == kTipoParteDeFichero ? elemento->GetPadre() : elemento;
    // A refused rename is told, never answered as done: the properties page would show a name the file
    // does not have.
    if (datos == nullptr || fichero == nullptr || !datos->Rename_Element_File(*fichero, valor.texto.c_str())) {
      error = TIdiomaDefGPS::Texto('E', kLineaNoRenombrado);
      return false;
    }
    return true;
  });
}

bool TQuorvGPSEngineInterface::GetOpenDataCampo(TEnumCampo campo, TOpenFileNameQuorv& peticion) {
  return Protegida("GetOpenDataCampo", false, [&] {
    DString filtro;
    DString extension;
    DString carpeta;
    DString extra;
    int32_t indice = 0;
    TVecDatosSubtipo subtipos;
    if (!Describe_File_Kind(Open_Dialog_Kind(campo), filtro, extension, carpeta, extra, false, TStringNomFitx(),
                            subtipos, indice)) {
      return false;
    }
    peticion.texto_filtros = filtro;
    peticion.carpeta = carpeta;
    peticion.nombre = "";
    peticion.indice_filtro = indice;
    peticion.filtros.Clear(true);
    return true;
  });
}

void TQuorvGPSEngineInterface::SD_Changed(bool retirada) {
  Protegida("SD_Changed", false, [&] {
    if (datos == nullptr || visor == nullptr) return false;
    TManagerFilesMain* const listas[] = {&datos->tracks.manager, &datos->balizas.manager, &datos->pois.manager,
                                         &datos->rutas.manager};
    for (TManagerFilesMain* lista : listas) lista->Reset();
    if (retirada) {
      if (datos->indice != nullptr) datos->indice->Vacia();
      // The fleet lets go of every file that went before it is deleted.
      datos->Remove_Vanished_Files();
      visor->SD_Changed(true);
    } else {
      plat::SleepMs(kEsperaTarjetaMs);
      visor->Check_Data_Folders();
      visor->Load_Map_Index(nullptr, true);
    }
    return true;
  });
}
