/*
 * Exercises the routines that save and load an element, the message box they report through, and
 * the memory limit. A recording element notes the names, options and monitor that reach it and
 * returns the outcome a test has set, while a fixture plays the application with a message box and
 * a file page. Control goes from the routine under test to the element or the page, and the test
 * then compares what was noted. The page callback and the memory setting are static, so they have
 * to be cleared before the objects they point to go away.
 */
#include "engine/elements/callback_message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/var_config.h"
#include "engine/elements/elemento_gps.h"
#include "engine/elements/memory_limit.h"
#include "engine/facade/open_file_name_quorv.h"

namespace {

// An element that records what the routines ask of it.
class Registrador : public TElementoGPS {
 public:
  Registrador() : TElementoGPS(TipoObj_Balizas, nullptr) {}
  bool GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc* /*monitor*/,
                   char const* opciones) override {
    ++guardados;
    nombre_guardado = nombre.c_str();
    // The std::string copy needs a non-null pointer, so a caller without options has to pass an
    // empty text.
    opciones_guardado = opciones;
    nom = nombre;  // a writer names its element after the file it wrote
    error = error_guardar.c_str();
    return ok_guardar;
  }
  bool LeeEx(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool /*flag*/,
             char const* opciones) override {
    ++lecturas;
    nombre_leido = nombre.c_str();
    opciones_leido = opciones;
    con_monitor = monitor;
    // Thrown after the call has been noted, so a load that ends in an exception still counts as a
    // reading.
    if (lanza) Lanza_Error_Texto("broken");
    error = error_leer.c_str();
    return ok_leer;
  }
  bool Es_Vacio() const override { return vacio; }
  bool NombreElemNatural() const override { return natural; }
  TStringNomFitx Get_Nom_Guardar_Como() override { return TStringNomFitx("proposed.wpt"); }

  int guardados = 0;
  int lecturas = 0;
  std::string nombre_guardado, opciones_guardado, nombre_leido, opciones_leido;
  std::string error_guardar, error_leer;
  bool ok_guardar = true;
  bool ok_leer = true;
  bool lanza = false;
  bool vacio = false;
  bool natural = true;
  TMonitorProc* con_monitor = nullptr;
};

struct Caja {
  std::string texto;
  std::string titulo;
  uint32_t flags;
};

// The application's message box and file page for the duration of a test.
class Aplicacion : public ::testing::Test {
 protected:
  // Both callbacks get the fixture as their user pointer, which is how the static functions below
  // reach the object of the running test.
  void SetUp() override {
    cajas_.Set(&Aplicacion::Muestra, this);
    TOpenFileNameQuorv::Set_Callback(&Aplicacion::Pagina, this);
  }
  // The page callback is not held by the fixture, so if left in place it would point to a
  // destroyed object.
  void TearDown() override { TOpenFileNameQuorv::Set_Callback(nullptr, nullptr); }

  static int32_t Muestra(void* usuario, char const* texto, char const* titulo, uint32_t flags, int32_t reservado) {
    auto* a = static_cast<Aplicacion*>(usuario);
    EXPECT_EQ(reservado, 0);
    a->mostradas_.push_back({texto, titulo, flags});
    return 6;
  }
  static int32_t Pagina(void* usuario, TOpenFileNameQuorv& peticion) {
    auto* a = static_cast<Aplicacion*>(usuario);
    a->pedido_nombre_ = peticion.nombre.c_str();
    a->pedido_modo_ = peticion.modo;
    a->pedido_titulo_ = peticion.titulo.c_str();
    a->pedido_tipo_ = peticion.tipo;
    // An empty elegido_ plays the user who cancels. The name is overwritten then as well, so a
    // caller has to look at aceptado first.
    peticion.aceptado = !a->elegido_.empty();
    peticion.nombre = a->elegido_.c_str();
    return 0;
  }

  TCallbackMessageBox cajas_;
  std::vector<Caja> mostradas_;
  std::string elegido_ = "chosen.wpt";
  std::string pedido_nombre_;
  std::string pedido_titulo_;
  int32_t pedido_modo_ = -1;
  // Tests pass -1 as a kind themselves, so -99 tells a page that was not asked from one asked with
  // -1.
  int32_t pedido_tipo_ = -99;
};

// The subtype goes in by pointer so that null can mean none. With 2, the options "A" become "A
// /subtipo=2", and empty options give "/subtipo=2" without a leading space.
TEST_F(Aplicacion, SaveAddsTheSubtypeToTheOptionsAndMarksSaved) {
  Registrador e;
  e.TeModifique();
  int32_t const subtipo = 2;
  ASSERT_TRUE(Save_Element_File(cajas_, TStringNomFitx("a.wpt"), e, "", &subtipo));
  EXPECT_EQ(e.opciones_guardado, "/subtipo=2");
  EXPECT_EQ(e.nombre_guardado, "a.wpt");
  EXPECT_FALSE(e.Modificado());
  ASSERT_TRUE(Save_Element_File(cajas_, TStringNomFitx("a.wpt"), e, "A", &subtipo));
  EXPECT_EQ(e.opciones_guardado, "A /subtipo=2");
  ASSERT_TRUE(Save_Element_File(cajas_, TStringNomFitx("a.wpt"), e, "A", nullptr));
  EXPECT_EQ(e.opciones_guardado, "A");
  EXPECT_TRUE(mostradas_.empty());
}

TEST_F(Aplicacion, FailedSaveShowsItsErrorAndStopsSavingWithoutAsking) {
  Registrador e;
  e.flags |= TElementoGPS::kFlagGuardarSinPreguntar;
  e.TeModifique();
  e.ok_guardar = false;
  e.error_guardar = "Disk full";
  EXPECT_FALSE(Save_Element_File(cajas_, TStringNomFitx("a.wpt"), e, "", nullptr));
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].texto, "Disk full");
  EXPECT_EQ(mostradas_[0].flags, 16u);
  // The failure withdraws the permission to save without asking, and the element stays modified so
  // that its changes do not pass for saved.
  EXPECT_EQ(e.flags & TElementoGPS::kFlagGuardarSinPreguntar, 0u);
  EXPECT_TRUE(e.Modificado());

  e.error_guardar = "";  // a failure without a text of its own still says something
  EXPECT_FALSE(Save_Element_File(cajas_, TStringNomFitx("b.wpt"), e, "", nullptr));
  ASSERT_EQ(mostradas_.size(), 2u);
  EXPECT_NE(mostradas_[1].texto.find("b.wpt"), std::string::npos);
}

TEST_F(Aplicacion, WebAddressesAreNotLoaded) {
  Registrador e;
  DString error("kept");
  // With true and a text already in place the text is left alone; the second call, with false and
  // an empty text, gets a message naming the address. The element is not reached in the first
  // case.
  EXPECT_FALSE(Load_Element_File(e, TStringNomFitx("http://host/a.gpx"), error, 0, true, "", nullptr));
  EXPECT_EQ(e.lecturas, 0);
  EXPECT_EQ(error, "kept");
  DString vacio;
  EXPECT_FALSE(Load_Element_File(e, TStringNomFitx("http://host/a.gpx"), vacio, 0, false, "", nullptr));
  EXPECT_NE(std::string(vacio.c_str()).find("http://host/a.gpx"), std::string::npos);
}

TEST_F(Aplicacion, LoadRunsTheReaderWithOptionsAndCatchesItsExceptions) {
  Registrador e;
  DString error;
  ASSERT_TRUE(Load_Element_File(e, TStringNomFitx("a.wpt"), error, 10, true, "/x", nullptr));
  EXPECT_EQ(e.nombre_leido, "a.wpt");
  EXPECT_EQ(e.opciones_leido, "/x");
  EXPECT_NE(e.con_monitor, nullptr);  // the slow process's own monitor

  TMonitorProc monitor;
  ASSERT_TRUE(Load_Element_File(e, TStringNomFitx("a.wpt"), error, 10, true, "", &monitor));
  EXPECT_EQ(e.con_monitor, &monitor);

  e.lanza = true;
  EXPECT_FALSE(Load_Element_File(e, TStringNomFitx("bad.wpt"), error, 10, false, "", nullptr));
  // A search from position 0 can match at the start alone, so this is a prefix test that leaves
  // the rest of the message open.
  EXPECT_EQ(std::string(error.c_str()).rfind("Undefined Exception reading bad.wpt", 0), 0u) << error.c_str();

  e.lanza = false;
  e.ok_leer = false;
  e.error_leer = "Error in WPT file";
  EXPECT_FALSE(Load_Element(cajas_, e, TStringNomFitx("c.wpt"), 0, false, ""));
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].texto, "Error in WPT file");
}

TEST_F(Aplicacion, SaveGoesThroughSaveAsForEmptyOrUnnamedElements) {
  Registrador vacio;
  // Es_Vacio and kFlagVacio act differently: an element that reports itself empty succeeds without
  // a write, while the flagged one further down is sent to the file page although it has a name.
  vacio.vacio = true;
  EXPECT_TRUE(Save_Element(cajas_, vacio));
  EXPECT_EQ(vacio.guardados, 0);

  Registrador propio;
  propio.nom = "own.wpt";
  EXPECT_TRUE(Save_Element(cajas_, propio));
  EXPECT_EQ(propio.nombre_guardado, "own.wpt");
  EXPECT_TRUE(pedido_nombre_.empty());

  Registrador marcado;
  marcado.nom = "own.wpt";
  marcado.flags |= TElementoGPS::kFlagVacio;
  EXPECT_TRUE(Save_Element(cajas_, marcado));
  EXPECT_EQ(marcado.nombre_guardado, "chosen.wpt");
  // The file page shows the proposed name without the extension its preselected filter stands for.
  EXPECT_EQ(pedido_nombre_, "proposed");
  EXPECT_EQ(pedido_modo_, 3);
  EXPECT_EQ(pedido_tipo_, 4);  // a waypoint file's save kind
  EXPECT_EQ(marcado.nom, "chosen.wpt");
}

TEST_F(Aplicacion, SaveAsKeepsTheOldNameWhenNotNaturalOrFailed) {
  Registrador e;
  e.nom = "old.wpt";
  // The writer has already renamed the element to "chosen.wpt", so Save_Element_As has to put the
  // old name back. A failed save needs the same, since the recorder renames itself before it
  // returns false.
  e.natural = false;
  EXPECT_TRUE(Save_Element_As(cajas_, e, 7));
  EXPECT_EQ(e.nombre_guardado, "chosen.wpt");
  EXPECT_EQ(e.nom, "old.wpt");
  EXPECT_EQ(pedido_tipo_, 7);

  Registrador f;
  f.nom = "old.wpt";
  f.ok_guardar = false;
  EXPECT_FALSE(Save_Element_As(cajas_, f, -1));
  EXPECT_EQ(f.nom, "old.wpt");

  elegido_ = "";  // the user cancels
  Registrador g;
  EXPECT_FALSE(Save_Element_As(cajas_, g, -1));
  EXPECT_EQ(g.guardados, 0);
  TOpenFileNameQuorv::Set_Callback(nullptr, nullptr);  // no file page at all
  EXPECT_FALSE(Save_Element_As(cajas_, g, -1));
}

TEST(MessageBox, WithoutApplicationTheAnswerIsOk) {
  TCallbackMessageBox cajas;
  EXPECT_EQ(Show_Message_Box(cajas, "Question?", "Caption", 4), 1);
  // Marking the box as already open gives the same answer, 1, as having no callback.
  cajas.reentrada = true;
  EXPECT_EQ(Show_Message_Box(cajas, "Again?", "Caption", 4), 1);
}

TEST(MemoryLimit, SettingInMegabytesOrBuiltIn) {
  TMemoryLimit limite;
  EXPECT_TRUE(limite.Allows(INT64_MAX));
  TintConfig megas(2);
  TMemoryLimit::Bind_Setting(&megas);
  // The limit is exclusive: 2 megabytes are 2 * 1048576 = 2097152 bytes, so one byte less is the
  // largest size allowed.
  EXPECT_TRUE(limite.Allows(2097151));
  EXPECT_FALSE(limite.Allows(2097152));
  limite.funcion_uso = [](void* contexto) -> int64_t { return *static_cast<int64_t*>(contexto); };
  int64_t uso = 1048576;
  limite.contexto_uso = &uso;
  // Allows leaves the usage out, while Allows_With_Usage adds it: 1048576 + 1048575 = 2097151
  // still fits and one byte more reaches the limit.
  EXPECT_TRUE(limite.Allows(2097151));
  EXPECT_TRUE(limite.Allows_With_Usage(1048575));
  EXPECT_FALSE(limite.Allows_With_Usage(1048576));
  // A setting of 0 hands the decision to the built-in limit, which is exclusive too.
  megas = 0;
  limite.limite_interno = 100;
  EXPECT_FALSE(limite.Allows(100));
  EXPECT_TRUE(limite.Allows(99));
  megas = 8796093;  // megabytes whose byte count passes 32 bits
  EXPECT_TRUE(limite.Allows(int64_t{8796093} * 1048576 - 1));
  // The static setting points to a local variable, so it is unbound before that variable goes out
  // of scope.
  TMemoryLimit::Bind_Setting(nullptr);
}

}  // namespace
