// The facade's menus, fields and data: what the viewer, its element part, the document's elements,
// the bitmap cache, the fleet and the engine log receive, and the answer shaped back.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/elements/cache_bmp.h"
#include "engine/facade/vector_comandas.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/facade/fachada_dobles.h"
#include "tests/support/nombre_fitx.h"

namespace {

using quorv_test::Grabacion;
using Lineas = std::vector<std::string>;

// Longitude comes first: En_Grados(1.5, 42.5) is 1.5 degrees of longitude and 42.5 of latitude, at
// height 0.
TPuntoCoord En_Grados(double lon, double lat) {
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(lon, lat, 0.0f));
  return p;
}

// An element whose own context menu records what it was asked with and adds one command.
class ElementoConMenu : public TElementoGPS {
 public:
  // The recorder is held by reference, so it must outlive the element. The parent given here does
  // not list the element among its children; a test that needs siblings fills Padre::hijos_
  // itself.
  ElementoConMenu(Grabacion& g, TElementoGPS* padre = nullptr) : TElementoGPS(TipoObj_Generico, padre), g_(g) {}
  // The list is added to and not emptied here, so a command left over from before the call would
  // show in the row's answer.
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags, int32_t punto) override {
    g_.Anota(std::string("SetMenuPopup ") + std::to_string(flags) + " " + std::to_string(punto));
    menu.Anyade_Comanda(777, false, nullptr, "propio", nullptr, -1);
    return true;
  }

 private:
  Grabacion& g_;
};

// A parent whose children are the test's elements.
class Padre : public TElementoGPS {
 public:
  Padre() : TElementoGPS(TipoObj_Generico, nullptr) {}
  // Hands out plain pointers to elements that are locals of the test rows, so whoever receives the
  // list must not delete them.
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override {
    for (TElementoGPS* h : hijos_) hijos.Insert(h);
  }
  // Counts the same vector that ObtenHijos walks, so the two answers cannot disagree.
  int32_t TieneHijos() const override { return static_cast<int32_t>(hijos_.size()); }
  std::vector<TElementoGPS*> hijos_;
};

// Turns a command list into one comparable text: numbers joined by commas, with a parameter in
// brackets only when it isn't empty. Commands 230 and 234, the second with parameter "8", give
// "230,234(8)"; an empty list gives "".
std::string Comandas(TVectorComandas const& v) {
  std::string c;
  // Indices run from Base(), which need not be 0, to Base() + Count() - 1.
  for (int32_t i = v.Base(); i < v.Base() + v.Count(); ++i) {
    if (!c.empty()) c += ",";
    c += std::to_string(v[i].comanda);
    if (!v[i].param.IsEmpty()) c += std::string("(") + v[i].param.c_str() + ")";
  }
  return c;
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class DatosFachada : public quorv_test::FachadaConDobles {};

// One row per operation: what the owners were called with, and the answer the application gets.
TEST_F(DatosFachada, OperationsReachTheirOwners) {
  struct Caso {
    char const* nombre;
    std::function<std::string(TQuorvGPSEngineInterface&, quorv_test::VisorGrabador&, quorv_test::DatosGrabador&,
                              Grabacion&)>
        llamada;
    // Compared whole and in order with what the recorder holds after the call; an empty list means
    // that nothing may have been recorded.
    Lineas esperadas;
    std::string respuesta;
  };
  using M = TQuorvGPSEngineInterface&;
  using V = quorv_test::VisorGrabador&;
  using D = quorv_test::DatosGrabador&;
  using G = Grabacion&;
  Caso const casos[] = {
      {"an element's own context menu, the list emptied first",
       [](M m, V, D, G g) {
         ElementoConMenu e(g);
         TVectorComandas menu;
         // Command 5 must be missing from the answer "777(propio)", which proves that the facade
         // clears the list before the element adds to it.
         menu.Anyade_Comanda(5, false, nullptr, nullptr, nullptr, -1);
         m.GetContextMenuMapa(menu, 2, &e);
         return Comandas(menu);
       },
       {"SetMenuPopup 2 -1"}, "777(propio)"},
      {"the map's context menu while the view shows nothing",
       [](M m, V, D, G) {
         TVectorComandas menu;
         m.GetContextMenuMapa(menu, 0, nullptr);
         return std::to_string(menu.Count());
       },
       {}, "0"},
      {"a data box's context menu, the field's alarm among it",
       [](M m, V, D, G) {
         TVectorComandas menu;
         m.GetContextMenuPolivData(menu, 8);
         std::string const c = Comandas(menu);
         // Keeps the commands before the first one, after the opening entry, whose number starts
         // with 10; with no such command find gives npos and the whole text stays. The 8 in
         // "234(8)" is the field passed in the call above.
         return c.substr(0, c.find(",10"));
       },
       {}, "2464,230,234(8)"},
      {"a field of the viewer's element part",
       [](M m, V v, D, G) {
         v.estado = 21;
         TValCampo valor;
         bool const hay = m.Retorna_Val_Campo_Global(2205, valor, true, false);
         // The viewer is shared by all the rows, so its state goes back to 0 before the next one
         // runs.
         v.estado = 0;
         return std::to_string(hay) + " " + std::to_string(valor.AsInteger());
       },
       {}, "1 21"},
      {"one file opened through the viewer, the drop point on the ground",
       [](M m, V v, D, G) {
         // The expected lines also fix the order: the drop point 12,34 is converted before the
         // file is opened.
         v.respuesta_suelo = En_Grados(1.5, 42.5);
         Vector<TStringNomFitx> ficheros(1, 1);
         TStringNomFitx const f("C:\\d\\a.gpx");
         ficheros.Add(&f);
         TPointIG soltado(12, 34);
         return std::to_string(m.Abre_Archivos(ficheros, &soltado, true));
       },
       {"Screen_To_Ground 12 34", "Abre_Archivo \"C:\\d\\a.gpx\" 1"}, "0"},
      {"no drop point, nothing to convert",
       [](M m, V, D, G) {
         Vector<TStringNomFitx> ficheros(1, 1);
         TStringNomFitx const f("C:\\d\\b.gpx");
         ficheros.Add(&f);
         return std::to_string(m.Abre_Archivos(ficheros, nullptr, false));
       },
       {"Abre_Archivo \"C:\\d\\b.gpx\" 1"}, "0"},
      {"the next and previous sibling, wrapping",
       [](M m, V, D, G g) {
         Padre p;
         // The parent is declared before its children, so it is destroyed after them and their
         // parent pointer stays valid for their whole life.
         ElementoConMenu a(g, &p), b(g, &p), c(g, &p);
         p.hijos_ = {&a, &b, &c};
         // Five checks print one digit each, so the position of a 0 tells which one failed. From
         // a, step 1 gives b and step -1 wraps to c; from c, step 1 wraps to a. Step 2 gives null
         // although c lies two places on, and so does a null element.
         return std::to_string(m.ElementoGPS_Siguiente_Elem(&a, 1) == &b) +
                std::to_string(m.ElementoGPS_Siguiente_Elem(&a, -1) == &c) +
                std::to_string(m.ElementoGPS_Siguiente_Elem(&c, 1) == &a) +
                std::to_string(m.ElementoGPS_Siguiente_Elem(&a, 2) == nullptr) +
                std::to_string(m.ElementoGPS_Siguiente_Elem(nullptr, 1) == nullptr);
       },
       {}, "11111"},
      {"the element's place among its siblings",
       [](M m, V, D, G g) {
         Padre p;
         ElementoConMenu a(g, &p), b(g, &p);
         p.hijos_ = {&a, &b};
         DString info;
         bool anterior = false;
         bool siguiente = false;
         // b is second of two, hence "2/2". Both flags come back true even for the last child,
         // because the siblings wrap round.
         bool const hay = m.ElementoGPS_Siguientes_Info(&b, info, anterior, siguiente);
         DString nada("x");
         // A null element answers false and leaves the text "x" alone, giving "0x". This call gets
         // the same two flags, which are printed after it, so the expected "11" also requires them
         // to be still true here.
         bool const sin_elemento = m.ElementoGPS_Siguientes_Info(nullptr, nada, anterior, siguiente);
         return std::to_string(hay) + " " + info.c_str() + " " + std::to_string(anterior) +
                std::to_string(siguiente) + " " + std::to_string(sin_elemento) + nada.c_str();
       },
       {}, "1 2/2 11 0x"},
      {"an image file's bitmap from the cache, the same each time",
       [](M m, V, D, G) {
         TStringNomFitx const f = quorv_test::Nombre(quorv_test::TempDir() + "/symbols/internal/tunnel.png");
         TDibIG* dib = m.CacheBMP_Carga_DIB_nomfitx(f);
         std::string r =
             dib == nullptr ? "null" : std::to_string(dib->Width()) + "x" + std::to_string(dib->AHeight());
         // Compares pointers, not pixels: the second load must return the very same bitmap object.
         // A failed load would read "null same" and so still miss the expected text.
         return r + (m.CacheBMP_Carga_DIB_nomfitx(f) == dib ? " same" : " other");
       },
       {}, "10x16 same"},
      {"an image that is not there",
       [](M m, V, D, G) {
         TDibIG* dib = m.CacheBMP_Carga_DIB_nomfitx(quorv_test::Nombre(quorv_test::TempDir() + "/no/such.png"));
         return std::string(dib == nullptr ? "null" : "bitmap");
       },
       {}, "null"},
      {"alarms tested against the current mobile",
       [](M m, V, D d, G) {
         // This mobile stays in the shared fleet after the row; the loop's Close and flag reset
         // keep it from reaching the next row, which needs a fleet without one.
         quorv_test::Movil_En(d.flota, En_Grados(1.5, 42.5));
         m.Comprobar_Alarmas();
         return std::to_string(d.flota.alarmas_cargadas);
       },
       {}, "1"},
      {"no mobile, no alarm test",
       [](M m, V, D d, G) {
         m.Comprobar_Alarmas();
         return std::to_string(d.flota.alarmas_cargadas);
       },
       {}, "0"},
      {"log lines, the application's own text",
       [](M m, V, D, G) {
         m.Log("una linea de la aplicacion", true);
         m.RegistraGPS2(DString("otra linea"), false);
         // A null text has to be survived; the answer checks just the other two lines.
         m.Log(nullptr, true);
         std::string const log = quorv_test::Engine_Log_Text();
         return std::to_string(log.find("una linea de la aplicacion") != std::string::npos) +
                std::to_string(log.find("otra linea") != std::string::npos);
       },
       {}, "11"},
      {"the command lists read again, with their log line",
       [](M m, V, D, G) {
         // Counts the line's occurrences in the whole log. The log may already hold some, so the
         // row compares the counts before and after the call and expects a difference of 1.
         auto lineas = [] {
           std::string const log = quorv_test::Engine_Log_Text();
           size_t n = 0;
           for (size_t p = log.find("TQuorvGPSEngineInterface::ReloadMenus"); p != std::string::npos;
                p = log.find("TQuorvGPSEngineInterface::ReloadMenus", p + 1)) {
             ++n;
           }
           return n;
         };
         size_t const antes = lineas();
         m.ReloadMenus();
         return std::to_string(lineas() - antes);
       },
       {}, "1"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Done before each call, since the rows share one fleet and the alarm rows read
    // alarmas_cargadas as their answer.
    datos_->flota.Close(false);
    datos_->flota.alarmas_cargadas = false;
    EXPECT_EQ(c.llamada(*motor_, *visor_, *datos_, grabacion_), c.respuesta);
    // Must come after the call above, which fills the recorder. Toma has to empty it as well, or
    // the lines of the first row would turn up in the second, which expects none.
    EXPECT_EQ(grabacion_.Toma(), c.esperadas);
  }
}

// An exception an owner lets pass stops at the operation: it is logged with the operation's name
// and answered as the refusal.
TEST_F(DatosFachada, AnOwnersExceptionIsARefusal) {
  // Each override throws its own text, so the log shows which operation caught which exception.
  class Lanza : public TElementoGPS {
   public:
    Lanza() : TElementoGPS(TipoObj_Generico, nullptr) {}
    bool SetMenuPopup(TVectorComandas&, EFlagsContextMenuElemGPS, int32_t) override {
      throw std::runtime_error("menu roto");
    }
    bool Siguientes_Info(DString&, bool&, bool&) override { throw std::runtime_error("info rota"); }
  } e;
  TVectorComandas menu;
  // No answer is checked here; the proof is that the exception doesn't reach the test and that its
  // text is in the log under this operation's name.
  motor_->GetContextMenuMapa(menu, 2, &e);
  DString info;
  bool a = true;
  bool s = true;
  EXPECT_FALSE(motor_->ElementoGPS_Siguientes_Info(&e, info, a, s));
  std::string const log = quorv_test::Engine_Log_Text();
  EXPECT_NE(log.find("UEx: GetContextMenuMapa: menu roto"), std::string::npos) << log;
  EXPECT_NE(log.find("UEx: ElementoGPS_Siguientes_Info: info rota"), std::string::npos) << log;
}

}  // namespace
