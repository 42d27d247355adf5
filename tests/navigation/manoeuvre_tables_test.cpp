/*
 * Checks the lookups that turn a manoeuvre code into an icon path, into the sound files that speak
 * it, and a distance into its spoken words. Expected values are written out here and compared as
 * full paths under the program folder, built by two small helpers. One icon table serves two
 * tests: the first compares names only, by day and by night, and the last loads the pictures from
 * zip sets copied into place beforehand. Codes outside the tables are tried as well, to show that
 * a refused lookup leaves the caller's string as it was.
 */
#include "engine/navigation/manoeuvre_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/elements/baliza.h"
#include "engine/elements/cache_bmp.h"
#include "engine/facade/config.h"
#include "tests/support/test_env.h"

namespace {

// Pairs a code with the picture name expected inside the zip set, without folder or extension. The
// name is a borrowed pointer, so its text must live as long as the table.
struct Icono {
  int32_t codigo;
  char const* nombre;
};

// Every row of the icon table, the ranges written out.
std::vector<Icono> const& Tabla_Iconos() {
  // Built once on first use and then shared, so callers can hold references to the rows.
  static std::vector<Icono> const t = [] {
    std::vector<Icono> v = {
        {100, "strait"},         {200, "right_light"},       {201, "right"},
        {202, "right_strong"},   {203, "right_lane"},        {301, "left_light"},
        {302, "left"},           {303, "left_strong"},       {304, "left_lane"},
        {401, "start"},          {402, "end"},               {559, "DNP_R"},
        {560, "DNP_D"},          {561, "DNP_I"},             {562, "DNP_U"},
        {700, "enter_hw_right"}, {701, "right_hw_exit"},     {702, "left_hw_exit"},
        {704, "follow_hw_right"}, {705, "follow_hw_left"},   {801, "now_onroad"},
        {802, "now_offroad"},    {1000, "continue_derecha"}, {1001, "continue_izquierda"},
        {1100, "permanezca_carril_izquierdo"},               {1101, "permanezca_carril_derecho"},
        {1200, "tome_primera_derecha"},                      {1201, "tome_segunda_derecha"},
        {1202, "tome_tercera_derecha"},                      {1303, "tome_primera_izquierda"},
        {1304, "tome_segunda_izquierda"},                    {1305, "tome_tercera_izquierda"},
        {1400, "tome_salida_izquierda"},                     {1401, "tome_salida_derecha"},
        {1500, "tome_coja_ferry"},                           {1700, "waypoint_default"},
        {2001, "Roundpoint2_L"},
    };
    // Static because the rows keep pointers into these strings after the lambda has returned. All
    // sixteen strings are in place before the first c_str() is taken: a later push_back that
    // reallocated could move short strings and leave those pointers dangling.
    static std::vector<std::string> nombres;
    nombres.reserve(16);
    for (int k = 1; k <= 8; ++k) {
      nombres.push_back("Roundpoint" + std::to_string(k));
      nombres.push_back("Roundpoint" + std::to_string(k) + "_L");
    }
    // Even positions hold the plain names and odd ones the _L names. For k = 2, code 507 gets
    // Roundpoint3 and code 553 gets Roundpoint3_L; the last pair is 512 and 558.
    for (int k = 0; k < 8; ++k) {
      v.push_back({505 + k, nombres[2 * k].c_str()});
      v.push_back({551 + k, nombres[2 * k + 1].c_str()});
    }
    return v;
  }();
  return t;
}

// Joins with a backslash, the separator that the expected names use throughout, even inside a zip
// set.
std::string Programa(char const* relativo) {
  std::string r = TStringNomFitx::Ret_Path_Exe().c_str();
  return r + "\\" + relativo;
}

// Sound names carry their extension, unlike icon names.
std::string Sonido(char const* palabra) { return Programa("symbols\\sounds\\current\\") + palabra + ".wav"; }

// The night-vision setting as a test left it, put back when the test ends.
class NocheGuardada {
 public:
  NocheGuardada() : antes_(static_cast<int>(TConfig::Global().Vision_Nocturna)) {}
  // Runs also when a failed ASSERT leaves the test early, so the night setting cannot leak into
  // later tests.
  ~NocheGuardada() { TConfig::Global().Vision_Nocturna = antes_; }

 private:
  int antes_;
};

TEST(ManoeuvreTables, EveryIconRowByDayAndByNightInTheIconFolder) {
  NocheGuardada guarda;
  for (int noche = 0; noche < 2; ++noche) {
    TConfig::Global().Vision_Nocturna = noche;
    std::string const set = Programa("symbols\\") + (noche ? "navigation_night.zip\\" : "navigation.zip\\");
    for (Icono const& i : Tabla_Iconos()) {
      // Starts with other text to show that a successful lookup replaces the string instead of
      // appending to it.
      DString nombre("previous");
      ASSERT_TRUE(Icon_For_Manoeuvre(i.codigo, nombre)) << i.codigo;
      EXPECT_EQ(std::string(nombre.c_str()), set + i.nombre) << i.codigo;
      // Passing the night flag explicitly must give the same path as the lookup that reads the
      // global setting.
      DString explicito;
      ASSERT_TRUE(Icon_For_Manoeuvre(i.codigo, explicito, noche != 0));
      EXPECT_EQ(explicito, nombre);
    }
  }
  // The setting is resolved to an existing folder and is not written to the settings file.
  EXPECT_EQ(std::string(TConfig::Global().IconosBalizas_Tot_2.c_str()), Programa("symbols\\"));
  DString carpeta_ini;
  EXPECT_FALSE(TConfig::Global().IconosBalizas_Tot_2.GetPrivateProfileString(carpeta_ini));
}

TEST(ManoeuvreTables, RepeatGivesTheCarriedNameAndCodesOutsideTheTableGiveNone) {
  // For the repeat code the string is input as well as output: a name already carried is accepted
  // unchanged, and an empty one makes the lookup fail.
  DString llevado("C:\\x\\navigation.zip\\Roundpoint3");
  EXPECT_TRUE(Icon_For_Manoeuvre(kCodigoRepiteSimbolo, llevado, false));
  EXPECT_EQ(llevado, "C:\\x\\navigation.zip\\Roundpoint3");
  DString vacio;
  EXPECT_FALSE(Icon_For_Manoeuvre(kCodigoRepiteSimbolo, vacio, false));
  EXPECT_TRUE(vacio.IsEmpty());
  // Several of these sit right beside valid rows, such as 513 after the range 505 to 512, 550
  // before 551, and 1699 and 1701 around 1700. The negative -505 shows that the sign is not
  // dropped.
  for (int32_t codigo : {0, 99, 403, 500, 513, 550, 563, 600, 703, 1699, 1701, 2000, 2002, -505}) {
    DString nombre("kept");
    EXPECT_FALSE(Icon_For_Manoeuvre(codigo, nombre, false)) << codigo;
    EXPECT_FALSE(Icon_For_Manoeuvre(codigo, nombre, true)) << codigo;
    EXPECT_EQ(nombre, "kept") << codigo;
  }
}

TEST(ManoeuvreTables, EveryWordRowNamesItsSoundFile) {
  struct Palabra {
    int32_t codigo;
    char const* palabra;
  } const filas[] = {
      {100, "Straight"},   {200, "BearRight"}, {201, "TurnRight"},   {202, "TurnRight"},  {203, "LnRight"},
      {301, "BearLeft"},   {302, "TurnLeft"},  {303, "TurnLeft"},    {304, "LnLeft"},     {402, "Arrive"},
      {600, "then"},       {700, "MwEnter"},   {701, "MwExitRight"}, {702, "MwExitLeft"}, {704, "BearRight"},
      {705, "BearLeft"},   {801, "Onroad"},    {802, "Offroad"},     {1700, "arrivalwpt"}, {505, "Roundpoint1"},
      {506, "Roundpoint2"}, {507, "Roundpoint3"}, {508, "Roundpoint4"}, {509, "Roundpoint5"}, {510, "Roundpoint6"},
      {511, "Roundpoint7"}, {512, "Roundpoint8"}, {551, "Roundpoint1"}, {552, "Roundpoint2"}, {553, "Roundpoint3"},
      {554, "Roundpoint4"}, {555, "Roundpoint5"}, {556, "Roundpoint6"}, {557, "Roundpoint7"}, {558, "Roundpoint8"},
  };
  for (Palabra const& f : filas) {
    DString nombre;
    ASSERT_TRUE(Word_For_Manoeuvre(f.codigo, nombre)) << f.codigo;
    EXPECT_EQ(std::string(nombre.c_str()), Sonido(f.palabra)) << f.codigo;
  }
  // Having an icon does not imply having a word: 401, 559, 1000 and 2001 are rows of the icon
  // table, yet they are refused here.
  for (int32_t codigo : {0, 401, 504, 513, 550, 559, 562, 1000, 1500, 2001}) {
    DString nombre("kept");
    EXPECT_FALSE(Word_For_Manoeuvre(codigo, nombre)) << codigo;
    EXPECT_EQ(nombre, "kept");
  }
  DString fichero;
  Word_File("after", fichero);
  EXPECT_EQ(std::string(fichero.c_str()), Sonido("after"));
}

TEST(ManoeuvreTables, RoundaboutCodesAreTheTwoRangesOfEight) {
  // Takes both ends of each range and the codes just outside them. 2001 has a roundabout picture
  // but does not count as a roundabout code.
  struct Caso {
    int32_t codigo;
    bool rotonda;
  } const casos[] = {{504, false}, {505, true}, {512, true}, {513, false}, {550, false},
                     {551, true},  {558, true}, {559, false}, {2001, false}, {0, false}};
  for (Caso c : casos) EXPECT_EQ(Is_Roundabout_Code(c.codigo), c.rotonda) << c.codigo;
}

TEST(ManoeuvreTables, ManoeuvreWordsOfRoundaboutsAndOfOtherCodes) {
  // A roundabout gives two words, the second numbered by its place in the range: 553 is the third
  // code from 551, so RbExit3. An empty list means the call must return false.
  struct Caso {
    int32_t codigo;
    std::vector<char const*> palabras;
  } const casos[] = {
      {505, {"RbCross", "RbExit1"}}, {512, {"RbCross", "RbExit8"}}, {553, {"RbCross", "RbExit3"}},
      {558, {"RbCross", "RbExit8"}}, {705, {"BearLeft"}},            {600, {"then"}},
      {401, {}},                     {1000, {}},
  };
  for (Caso const& c : casos) {
    Vector<DString> lista(0, 10);
    DString antes("before");
    // An entry put in first shows that words are appended after what the list already holds, and
    // that a code without words adds nothing.
    lista.Add(&antes);
    EXPECT_EQ(Manoeuvre_Words(c.codigo, lista), !c.palabras.empty()) << c.codigo;
    ASSERT_EQ(lista.Count(), 1 + static_cast<int32_t>(c.palabras.size())) << c.codigo;
    EXPECT_EQ(lista[0], "before");
    for (size_t k = 0; k < c.palabras.size(); ++k)
      EXPECT_EQ(std::string(lista[static_cast<int32_t>(k + 1)].c_str()), Sonido(c.palabras[k])) << c.codigo;
  }
  // The arrow of 705 is not the word it speaks.
  DString icono;
  ASSERT_TRUE(Icon_For_Manoeuvre(705, icono, false));
  EXPECT_NE(icono.strstrpos("follow_hw_left"), -1);
}

TEST(ManoeuvreTables, DistanceWordsRoundToTheSpokenSteps) {
  // Pairs on either side of a switch pin the rounding: 65 still gives 50 and 66 gives 80, while
  // 1500 gives 1Km and 1501 gives 3Km. 999 stays at 800, the largest step in metres used here, and
  // a negative distance falls to the smallest.
  struct Caso {
    double metros;
    char const* palabra;
  } const casos[] = {{0, "50"},     {64, "50"},    {65, "50"},     {66, "80"},     {99, "100"},    {150, "100"},
                     {199, "200"},  {699, "700"},  {999, "800"},   {1000, "1Km"},  {1200, "1Km"},  {1500, "1Km"},
                     {1501, "3Km"}, {20000, "3Km"}, {-5, "50"}};
  for (Caso c : casos) {
    Vector<DString> lista(0, 10);
    Distance_Words(c.metros, lista);
    // Below 1000 the unit is a word of its own, giving three entries; from 1000 on it is part of
    // the distance word, giving two.
    bool const metros = c.metros < 1000;
    ASSERT_EQ(lista.Count(), metros ? 3 : 2) << c.metros;
    EXPECT_EQ(std::string(lista[0].c_str()), Sonido("after"));
    EXPECT_EQ(std::string(lista[1].c_str()), Sonido(c.palabra)) << c.metros;
    if (metros) {
      EXPECT_EQ(std::string(lista[2].c_str()), Sonido("Meters"));
    }
  }
}

// The committed icon sets, laid in this test's program folder as the default data folder lays them.
TEST(ManoeuvreTables, EveryIconLoadsFromTheCommittedSetsThroughTheWaypointLookup) {
  std::string const destino = quorv_test::TempDir() + "/symbols";
  // The data folder macro is a string literal joined at compile time, while the destination is
  // only known at run time. The copy must precede the loads below, which look for the sets under
  // the program folder.
  std::string const orden = "mkdir -p '" + destino + "' && cp '" QUORV_DATA_SOURCE_DIR "/symbols/navigation.zip' '" QUORV_DATA_SOURCE_DIR
                            "/symbols/navigation_night.zip' '" + destino + "/'";
  ASSERT_EQ(quorv_test::RunCommand(orden), 0) << orden;
  for (bool noche : {false, true}) {
    for (Icono const& i : Tabla_Iconos()) {
      DString nombre;
      ASSERT_TRUE(Icon_For_Manoeuvre(i.codigo, nombre, noche));
      TBaliza b;
      b.simbolo = nombre;
      // On failure the message adds the bitmap cache's error text, since the lookup itself only
      // returns false.
      ASSERT_TRUE(b.Load_Icon()) << nombre.c_str() << ": " << TCacheBMP::Global().Error().c_str();
      EXPECT_EQ(b.bitmap_simbolo->Width(), 32) << nombre.c_str();
      EXPECT_EQ(b.bitmap_simbolo->Height(), 32) << nombre.c_str();
    }
  }
  // The day and night pictures are different files.
  DString dia, noche;
  ASSERT_TRUE(Icon_For_Manoeuvre(201, dia, false));
  ASSERT_TRUE(Icon_For_Manoeuvre(201, noche, true));
  // The two paths differ by set name anyway, so the comparison is made on what the cache returns
  // for each.
  TStringNomFitx const a(dia.c_str()), b(noche.c_str());
  EXPECT_NE(TCacheBMP::Global().Load_DIB_File(a, false), TCacheBMP::Global().Load_DIB_File(b, false));
}

}  // namespace
