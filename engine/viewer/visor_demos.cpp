// The two showcase demonstrations and the developers' routing speed test.

#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/red_mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/tick_count.h"

namespace {

// Runs the two showcase demonstrations and times the decoding of the road networks of a loaded
// map. A demonstration takes two steps joined by tipo_pendiente: the announcement notes which of
// the two was named, and the start reads that note back to choose the job to load. The speed test
// stands apart from them, needs exactly one loaded map and reports through message boxes.
constexpr uint32_t kFlagsAnuncio = 0x1000;
constexpr uint32_t kFlagsAviso = 0;
constexpr uint32_t kFlagsError = 16;
constexpr int32_t kPaginaDemo = 1;

DString const& Titulo() { return TIdiomaDefGPS::Texto('E', 1); }

int32_t Caja(TDatos_QuorvGPS* datos, char const* texto, uint32_t flags) {
  if (datos == nullptr) return 0;
  return datos->MessageBox(texto, Titulo().c_str(), flags, 0);
}

// Decodes every block of the network once from a cold cache; the milliseconds it took.
uint32_t Cronometra_Red(TRedMapa& red) {
  // Blocks already decoded by earlier work would shorten the measurement, so they go first. The
  // second release lies outside the timed span and leaves no decoded block behind.
  red.Release_Blocks();
  uint32_t const inicio = plat::TickCount();
  red.Decode_All_Timed();
  uint32_t const fin = plat::TickCount();
  red.Release_Blocks();
  // The unsigned difference stays right when the counter wraps between the two readings: from
  // 0xFFFFFFF0 to 0x10 it gives 32.
  return fin - inicio;
}

}  // namespace

void TVisor_QuorvGPSPocket::Announce_Demo(bool carretera) {
  char const* texto = carretera ? "Now a On-Road demo will start, using the demo map of Castellon"
                                : "Now a Off-Road demo will start, using the demo map of Picos";
  Caja(datos_pocket, texto, kFlagsAnuncio);
  tipo_pendiente = carretera ? kPeticionDemoCarretera : kPeticionDemoCampo;
}

void TVisor_QuorvGPSPocket::Start_Demo() {
  if (callback_close_page == nullptr) return;
  // Another question's answer is no call to start a demonstration.
  if (tipo_pendiente != kPeticionDemoCarretera && tipo_pendiente != kPeticionDemoCampo) return;
  bool const carretera = tipo_pendiente == kPeticionDemoCarretera;
  // The page closes before the job is looked for, so a missing file is reported with the page
  // already gone.
  callback_close_page(callback_close_page_user, kPaginaDemo);
  TStringNomFitx trabajo("prof.qjt");
  trabajo.Set_Path_Exe();
  trabajo.cd(carretera ? "maps\\On-Road" : "maps\\Off-Road", true);
  if (!trabajo.Verifica_Existencia_Archivo()) {
    DString error("File not found: ");
    error += trabajo.c_str();
    Caja(datos_pocket, error.c_str(), kFlagsError);
    return;
  }
  Load_Job(trabajo, false, nullptr, true);
}

void TVisor_QuorvGPSPocket::Routing_Speed_Test() {
  Caja(datos_pocket, "PULSA SIGUIENTE PARA EMPEZAR EL TEST", kFlagsAviso);
  int32_t const mapas = datos_pocket != nullptr ? datos_pocket->maps.Loaded_Maps.Count() : 0;
  // With no map, or with several, a box says so and nothing is timed; the closing box follows in
  // each case.
  if (mapas == 0) {
    Caja(datos_pocket, "NO HAY NING?N MAPA!!", kFlagsAviso);
  } else if (mapas > 1) {
    Caja(datos_pocket, "HAY MAS DE 1 MAPA!!", kFlagsAviso);
  } else {
    TMapa* mapa = &datos_pocket->maps.Loaded_Maps[0];
    auto* vectorial = mapa != nullptr ? dynamic_cast<TMapaVectorialFast*>(mapa->Vector_Map) : nullptr;
    TRedesMapa* redes = vectorial != nullptr ? vectorial->redes : nullptr;
    struct TRedCronometrada {
      bool segunda;
      char const* formato;
    };
    constexpr TRedCronometrada kRedes[] = {{true, "RED1 %d ms"}, {false, "RED0 %d ms"}};
    for (TRedCronometrada const& r : kRedes) {
      TRedMapa* red = redes != nullptr ? redes->Select_Network(r.segunda) : nullptr;
      // A network that cannot be selected, as when the map is not a TMapaVectorialFast, shows 0 ms
      // and is not skipped.
      uint32_t const ms = red != nullptr ? Cronometra_Red(*red) : 0;
      DString numero;
      numero.strcatnum(static_cast<int32_t>(ms));
      DString texto(r.formato);
      // The number is put in by text replacement, so 1250 turns the first format into "RED1 1250
      // ms".
      texto.Sustituye("%d", numero.c_str());
      Caja(datos_pocket, texto.c_str(), kFlagsAviso);
    }
  }
  Caja(datos_pocket, "TEST FINALIZADO, RESULTADOS EN DAREDEDA!!", kFlagsAviso);
}
