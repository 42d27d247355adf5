// The answers of the application's pages go to the viewer unchanged, which acts on its pending
// request.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "tests/facade/fachada_dobles.h"

namespace {

using Respuestas = quorv_test::FachadaConDobles;
using Lineas = std::vector<std::string>;

// Each row leaves a request number and a subject in the viewer, answers through the facade, and
// then checks the recorded calls and the number that remains. All the rows end at 0, whether the
// page was accepted or cancelled.
TEST_F(Respuestas, EachAnswerReachesThePendingRequestOfTheViewer) {
  TBalizas elemento;
  struct Caso {
    char const* nombre;
    int32_t pendiente;
    // A plain function pointer, so the lambdas can't capture; the engine and the element reach
    // them as arguments.
    void (*responde)(TQuorvGPSEngineInterface&, TElementoGPS&);
    // The full list of calls in order; an empty one means that no recorded operation may run.
    Lineas esperadas;
    int32_t pendiente_despues;
  };
  // The two file-open rows send the same path and filter, so the first argument alone decides
  // between opening and cancelling. The rename's notice carries a null element although a subject
  // was pending.
  Caso const casos[] = {
      {"file open accepted opens the chosen file", 9,
       [](TQuorvGPSEngineInterface& m, TElementoGPS&) { m.EndFileOpen(1, "/datos/ruta.gpx", 3); },
       {"Abre_Archivo \"/datos/ruta.gpx\" 1"}, 0},
      {"file open cancelled opens nothing", 9,
       [](TQuorvGPSEngineInterface& m, TElementoGPS&) { m.EndFileOpen(0, "/datos/ruta.gpx", 3); }, {}, 0},
      {"properties tell the viewer the element changed", 0,
       [](TQuorvGPSEngineInterface& m, TElementoGPS& e) { m.EndProperties(&e, 1); }, {"Notify_Data_Modified element"},
       0},
      {"a rename answered renames through the document and tells the viewer", 7,
       [](TQuorvGPSEngineInterface& m, TElementoGPS&) { m.EndInputText(1, "otro"); }, {"Notify_Data_Modified null"},
       0},
      {"a message box answer clears the request", 44,
       [](TQuorvGPSEngineInterface& m, TElementoGPS&) { m.EndMessageBox(6); }, {}, 0},
      {"a cancelled choice clears the request", 48,
       [](TQuorvGPSEngineInterface& m, TElementoGPS&) { m.EndAskRadio(2, 1); }, {}, 0},
      {"a route list answered with nothing chosen clears the request", 5,
       [](TQuorvGPSEngineInterface& m, TElementoGPS&) { m.EndLists(nullptr, 1, nullptr); }, {}, 0},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Set anew for each row, because the viewer is shared and the previous answer has changed it.
    visor_->tipo_pendiente = c.pendiente;
    visor_->sujeto_pendiente = &elemento;
    c.responde(*motor_, elemento);
    // Taking the lines also empties the recorder, so the next row sees only its own.
    EXPECT_EQ(grabacion_.Toma(), c.esperadas);
    EXPECT_EQ(visor_->tipo_pendiente, c.pendiente_despues);
  }
  // The accepted file-open page's filter is remembered as the last format opened.
  EXPECT_EQ(static_cast<int32_t>(TConfig::Global().Last_Open_Format), 3);
}

// A place answered for a geocode search: the viewer looks for its address and ends the request.
TEST_F(Respuestas, GeocodeAnswerAsksTheAddressOfThePlace) {
  visor_->tipo_pendiente = TVisor_QuorvGPSPocket::kPeticionGeocode;
  TGeoCode lugar;
  lugar.calle = "Carrer Major";
  motor_->EndAskGeoCode(1, lugar);
  Lineas const lineas = grabacion_.Toma();
  ASSERT_FALSE(lineas.empty());
  // The number of searches is left open: at least one, and each with the street as given.
  for (std::string const& l : lineas) EXPECT_EQ(l, "Busca_Direccion \"Carrer Major\"");
  // The double finds no address, so this also shows that the request ends without a result.
  EXPECT_EQ(visor_->tipo_pendiente, 0);
}

}  // namespace
