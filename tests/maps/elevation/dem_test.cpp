// Elevation grids opened from elevation files: opening, samples against GDAL's reading of the same
// window, the altitude lookup on synthetic grids and on real data against GDAL's bilinear warp, value
// ranges, and the grid as an element.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/campos.h"
#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/elevation/dem.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "engine/maps/rect_coord_proy.h"
#include "engine/base/fichero_zkv_datos.h"
#include "tests/maps/elevation/dem_fixture.h"
#include "tests/maps/raster/fuente_celdas_prueba.h"
#include "tests/support/datums_programa.h"

namespace {

using dem_test::Abre;
using dem_test::Escribe_Ehdr;
using dem_test::Hace_Qdem;
using dem_test::Hace_Rejilla;
using dem_test::kUtm;
using dem_test::Rejilla;
using dem_test::Ruta;

// Copies into std::string so that the EXPECT macros compare by content and print readable text
// when they differ.
std::string Texto(DString const& d) { return d.c_str(); }

class DemTest : public ::testing::Test {
 protected:
  // Runs before each test body, so datum lookups by name such as Find_Datum("WGS 84") come after
  // the catalogues are loaded.
  void SetUp() override { dem_test::Carga_Catalogos(); }

  // A lookup once every sample it reads comes from its own level: while cells load in the background
  // a coarser level stands in, with tries asking to come back.
  static float Final(std::function<float(int*)> const& consulta) {
    // Starts at the value a lookup gives while its cell is loading, so the loop cannot take the
    // starting value for a height. If the wait ends without a final answer, the last value read is
    // returned and the caller's comparison shows it.
    float v = -32767.0f;
    // Starts above zero: only a lookup that writes 0 here can end the wait.
    int intentos = 1;
    celdas_prueba::Espera([&] {
      v = consulta(&intentos);
      return v != -32767.0f && intentos == 0;
    });
    return v;
  }

  // The fixture's window as an elevation file: cells of 128 read through the cell cache.
  std::string Ventana(std::string const& nombre = "ventana", std::string const& opciones = "") {
    // The window is 360 x 300 samples, so cells of 128 give a 3 x 3 layout whose last column holds
    // 104 samples and last row 44. A test that needs two variants passes two names, so that
    // neither overwrites the other.
    return Hace_Qdem(dem_test::kVentana, nombre, "--cell 128x128 --encoding 9 " + opciones);
  }
};

// ---- Opening ----

TEST_F(DemTest, AFullOpenKeepsTheReaderAHeaderOpenOnlyTheGeometry) {
  std::string const qdem = Ventana();
  Tdem dem;
  DString error;
  ASSERT_TRUE(Abre(dem, qdem, error)) << error.c_str();
  ASSERT_NE(dem.Reader, nullptr);
  // A grid stored in cells goes through the cache viewer. A small grid loaded whole has a null
  // visor instead, as the next test checks, so code that uses Reader->visor must allow for both.
  EXPECT_NE(dynamic_cast<TVisorQuorvGPSFormat_Cache*>(dem.Reader->visor), nullptr);
  EXPECT_EQ(dem.Columns, 360);
  EXPECT_EQ(dem.Rows, 300);
  EXPECT_EQ(dem.Little_Endian, 1);
  EXPECT_EQ(dem.No_Data, -32768);
  EXPECT_EQ(dem.Datum, Datums_Engine().Find_Datum("WGS 84"));
  EXPECT_EQ(dem.Projection.Id(), 1);
  EXPECT_NEAR(dem.Bounds.left, 1.41666666666667, 1e-9);
  EXPECT_NEAR(dem.Bounds.top, 42.6666666666667, 1e-9);
  // The bounds run from the first sample to the last, not to the far side of the last cell: 360
  // columns make 359 steps of 1/1200 degree, which puts the right side at about 1.715833. The
  // bottom likewise takes 299 steps for 300 rows.
  EXPECT_NEAR(dem.Bounds.right, 1.41666666666667 + 359 / 1200.0, 1e-6);
  EXPECT_NEAR(dem.Bounds.bottom, 42.6666666666667 - 299 / 1200.0, 1e-6);
  // Three arc-seconds: about 61 m east-west and 93 m north-south here.
  EXPECT_GT(dem.Cell_Size_Metres, 60.0f);
  EXPECT_LT(dem.Cell_Size_Metres, 95.0f);
  EXPECT_TRUE(dem.BitsLoaded());

  // Open_Header fills in the same geometry but leaves Reader null. Everything that needs samples
  // must cope with that state, which the checks below go through before OpenBits adds the reader.
  Tdem cabecera;
  ASSERT_TRUE(cabecera.Open_Header(quorv_test::Nombre(qdem), error)) << error.c_str();
  EXPECT_EQ(cabecera.Reader, nullptr);
  EXPECT_EQ(cabecera.Columns, 360);
  EXPECT_DOUBLE_EQ(cabecera.Bounds.left, dem.Bounds.left);
  EXPECT_DOUBLE_EQ(cabecera.Bounds.bottom, dem.Bounds.bottom);
  // Without a reader there are no samples: the caller's default, not a height.
  EXPECT_EQ(cabecera.Get_Altitude(1.5, 42.5, 0, -500.0f, -1, nullptr, nullptr), -500.0f);
  EXPECT_FALSE(cabecera.Has_Data_At_XY(1.5, 42.5, false, true));
  float lo = 0, hi = 0;
  EXPECT_FALSE(cabecera.Min_Max(dem.Geo_Extent, lo, hi));

  // A grid opened by its header alone can gain its reader later, without a second Open. CloseBits
  // then takes it back to the state without samples.
  ASSERT_TRUE(cabecera.OpenBits(error, nullptr, nullptr)) << error.c_str();
  EXPECT_NE(cabecera.Reader, nullptr);
  EXPECT_EQ(cabecera.Cell_Value(10, 10, 0, nullptr, nullptr), dem.Cell_Value(10, 10, 0, nullptr, nullptr));
  cabecera.CloseBits();
  EXPECT_FALSE(cabecera.BitsLoaded());

  Tdem leido;
  ASSERT_TRUE(leido.Lee(quorv_test::Nombre(qdem), error, nullptr)) << error.c_str();
  EXPECT_TRUE(leido.BitsLoaded());
  EXPECT_EQ(Texto(leido.nom), quorv_test::Nombre(qdem).c_str());

  Tdem sin_bits;
  // The options are found with spaces around them and beside one another. /nobits still reads the
  // geometry, so Rows is known although no reader is kept.
  ASSERT_TRUE(sin_bits.LeeEx(quorv_test::Nombre(qdem), error, nullptr, false, "  /nobits /nofilter ")) << error.c_str();
  EXPECT_FALSE(sin_bits.BitsLoaded());
  EXPECT_EQ(sin_bits.Rows, 300);
}

TEST_F(DemTest, AGridSmallEnoughToLoadWholeIsReadFromItsPixels) {
  Rejilla const g = Hace_Rejilla(50, 40, [](int c, int r) { return 100 + 3 * c + 5 * r; });
  // No --cell option here, unlike in the other grids: this file is read into the reader's own
  // pixels and no viewer is made.
  std::string const qdem = Hace_Qdem(Escribe_Ehdr(g, "pequena"), "pequena", "--projection UTM --zone 31");
  Tdem dem;
  DString error;
  ASSERT_TRUE(Abre(dem, qdem, error)) << error.c_str();
  ASSERT_NE(dem.Reader, nullptr);
  EXPECT_EQ(dem.Reader->visor, nullptr);
  // The four corners and one inner sample. A swapped row and column would show at (17, 23), where
  // the plane gives 100 + 51 + 115 = 266.
  for (auto [c, r] : std::vector<std::pair<int, int>>{{0, 0}, {49, 0}, {0, 39}, {49, 39}, {17, 23}})
    EXPECT_EQ(dem.Cell_Value(c, r, 0, nullptr, nullptr), g.Muestra(c, r)) << c << "," << r;
  // Column 50 is one past the last. The answer must be the no-data value, not the first sample of
  // the next row, which is what an unchecked index into row-ordered pixels would reach.
  EXPECT_EQ(dem.Cell_Value(50, 0, 0, nullptr, nullptr), -32768.0f);
  float lo = 0, hi = 0;
  ASSERT_TRUE(dem.Min_Max(dem.Geo_Extent, lo, hi));
  EXPECT_EQ(lo, 100.0f);
  // The plane rises with both column and row, so its extremes are at opposite corners: 100 at (0,
  // 0) and 100 + 147 + 195 = 442 at (49, 39).
  EXPECT_EQ(hi, 100 + 3 * 49 + 5 * 39);
}

TEST_F(DemTest, FailedOpensLeaveNoReader) {
  Rejilla const g = Hace_Rejilla(200, 150, [](int, int) { return 10; });
  std::string const bil = Escribe_Ehdr(g, "fallos");
  // The expected text has three forms: empty means that no text is set, a trailing space means
  // that the file's name is appended, and anything else is compared whole.
  struct Caso {
    char const* nombre;
    std::string ruta;
    std::string error;  // empty: no text expected
  } const casos[] = {
      {"no bar", Hace_Qdem(bil, "sin_barra", "--extra 'NCOLS 200' --cell 128x128"), ""},
      {"bar first", Hace_Qdem(bil, "barra_primera", "--extra '|Projection UTM' --cell 128x128"), ""},
      {"header error", Hace_Qdem(bil, "sin_filas", "--extra 'NCOLS 200\n|Projection UTM\nDatum WGS 84' --cell 128x128"),
       "Wrong HDR format, no NROWS or NCOLS defined."},
      {"projection error",
       Hace_Qdem(bil, "sin_datum", "--extra 'NCOLS 200\nNROWS 150\n|Projection UTM' --cell 128x128"),
       "Data not found in PRJ file."},
      {"a .tif without a plug-in", Ruta("mapa.tif"), Texto(TIdiomaDefGPS::Texto('K', 24)) + " "},
      {"a .hdr", Ruta("fallos.hdr"), Texto(TIdiomaDefGPS::Texto('K', 24)) + " "},
      {"a .bil", bil, Texto(TIdiomaDefGPS::Texto('K', 24)) + " "},
  };
  // The table only names this path; the file has to exist before the loop opens it. Its three
  // bytes are the start of a little-endian TIFF, with no image behind them.
  quorv_test::WriteFileBytes(Ruta("mapa.tif"), "II*");
  for (auto const& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new grid for each case, so a null Reader afterwards is the result of this failure and not
    // of an earlier one.
    Tdem dem;
    DString error;
    EXPECT_FALSE(Abre(dem, c.ruta, error));
    EXPECT_EQ(dem.Reader, nullptr);
    if (c.error.empty()) { EXPECT_EQ(Texto(error), ""); }
    else if (c.error.back() == ' ') EXPECT_EQ(Texto(error), c.error + quorv_test::Nombre(c.ruta).c_str());
    else EXPECT_EQ(Texto(error), c.error);
  }
}

// ---- Samples ----

// gdal_translate's ASCII grid of a window: its samples, after the header lines (ncols, nrows,
// xllcorner, yllcorner, cellsize or dx and dy, NODATA_value).
std::vector<int> Aaigrid(std::string const& fuente, int x, int y, int w, int h) {
  std::string const asc = Ruta("ventana.asc");
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return a
  // vector. The caller's check on the number of samples stops the test if the command failed.
  EXPECT_EQ(quorv_test::RunCommand("gdal_translate -q -of AAIGrid -srcwin " + std::to_string(x) + " " + std::to_string(y) +
                                   " " + std::to_string(w) + " " + std::to_string(h) + " " + fuente + " " + asc),
            0);
  std::istringstream in(quorv_test::ReadFileBytes(asc));
  std::vector<int> v;
  for (std::string linea; std::getline(in, linea);) {
    // Header lines begin with a letter; sample lines begin with a space, a digit or a minus sign.
    // The cast matters because isalpha is undefined for a negative char.
    if (linea.empty() || std::isalpha(static_cast<unsigned char>(linea[0]))) continue;
    std::istringstream fila(linea);
    for (int n; fila >> n;) v.push_back(n);
  }
  return v;
}

TEST_F(DemTest, SamplesEqualGdalsAsciiGridOfTheSameWindowInBothByteOrders) {
  ASSERT_TRUE(quorv_test::HavePeer("gdal_translate"));
  // Columns 100 to 249 and rows 90 to 209 cross the cell borders at 128 both ways, so the
  // comparison reads from four cells and would show an error in the step from one to the next.
  int const x0 = 100, y0 = 90, w = 150, h = 120;
  std::vector<int> const esperado = Aaigrid(dem_test::kVentana, x0, y0, w, h);
  ASSERT_EQ(esperado.size(), static_cast<size_t>(w * h));
  for (bool intercambiado : {false, true}) {
    SCOPED_TRACE(intercambiado ? "BYTEORDER M" : "BYTEORDER I");
    std::string const qdem = Ventana(intercambiado ? "ventana_m" : "ventana_i", intercambiado ? "--swap-bytes" : "");
    Tdem dem;
    DString error;
    ASSERT_TRUE(Abre(dem, qdem, error)) << error.c_str();
    EXPECT_EQ(dem.Little_Endian, intercambiado ? 0 : 1);
    // One memo serves all 18000 reads of a grid and is made anew for the next, so nothing kept
    // from the file in one byte order reaches the reads of the other.
    TPixelMemo memo;
    int distintas = 0;
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        // Without tries a missing cell loads at once.
        float const v = dem.Cell_Value(x0 + c, y0 + r, 0, nullptr, &memo);
        // Mismatches are counted instead of reported one by one, as a wrong byte order could fail
        // thousands of times. The expected samples are indexed within the window, while Cell_Value
        // takes positions in the whole grid, hence x0 and y0 above.
        distintas += v != static_cast<float>(esperado[r * w + c]) ? 1 : 0;
      }
    EXPECT_EQ(distintas, 0);
  }
}

TEST_F(DemTest, ABigEndianGridDeliversTheExchangedBytesOf300) {
  Rejilla g = Hace_Rejilla(200, 150, [](int c, int r) { return 250 + c + r; });
  // The plane would hold 266 here. 300 is 0x012C, whose two bytes differ, so an exchange cannot go
  // unnoticed.
  g.Muestra(7, 9) = 300;
  std::string const qdem = Hace_Qdem(Escribe_Ehdr(g, "grande_m"), "grande_m", std::string(kUtm) + " --swap-bytes");
  Tdem dem;
  DString error;
  ASSERT_TRUE(Abre(dem, qdem, error)) << error.c_str();
  ASSERT_EQ(dem.Little_Endian, 0);
  auto* visor = dynamic_cast<TVisorQuorvGPSFormat_Cache*>(dem.Reader->visor);
  ASSERT_NE(visor, nullptr);
  // The viewer hands out the sample as stored, with its bytes exchanged: 0x012C reads as 0x2C01,
  // which is 11265. Cell_Value puts them back in order according to Little_Endian, so code that
  // reads the viewer directly must do that itself.
  EXPECT_EQ(visor->GetPixel_Index(7, 9, 1, nullptr, nullptr), 0x2C01);
  EXPECT_EQ(dem.Cell_Value(7, 9, 0, nullptr, nullptr), 300.0f);
}

// ---- The altitude lookup on synthetic grids ----

class DemAltitud : public DemTest {
 protected:
  // The lookups without tries load missing cells at once.
  void Abre_Cargada(Tdem& dem, Rejilla const& g, std::string const& nombre) {
    // ASSERT leaves only this helper, not the test that called it, so a failed open is reported
    // here and the test body still goes on.
    DString error;
    ASSERT_TRUE(Abre(dem, Hace_Qdem(Escribe_Ehdr(g, nombre), nombre, kUtm), error)) << error.c_str();
  }
  float Altitud(Tdem const& dem, Rejilla const& g, double col, double row, int modo, float defecto = -1000.0f) {
    // Takes fractional grid positions and turns them into projected coordinates. The -1 asks for
    // the finest samples, and the null tries make the answer final on the first call.
    return dem.Get_Altitude(g.X(col), g.Y(row), modo, defecto, -1, nullptr, nullptr);
  }
};

TEST_F(DemAltitud, OnPlanesModes0To3GiveThePlaneAndMode4TheCorner) {
  Rejilla const g = Hace_Rejilla(200, 150, [](int c, int r) { return 100 + 3 * c + 5 * r; });
  Tdem dem;
  Abre_Cargada(dem, g, "plano");
  EXPECT_NEAR(dem.Cell_Size_Metres, 30.0f, 0.5f);
  // The points cover both halves of a cell, the border between samples 127 and 128, a position
  // exactly on a column, the origin, and the last cell that still has samples on all four sides.
  struct Punto {
    double col, row;
  } const puntos[] = {{2.5, 3.25}, {10.1, 7.9}, {127.5, 127.5}, {128.0, 64.3}, {0.0, 0.0}, {198.2, 148.7}};
  for (auto const& p : puntos) {
    for (int modo = 0; modo <= 3; ++modo) {
      // At (2.5, 3.25) this is 100 + 7.5 + 16.25 = 123.75, while mode 4 gives sample (2, 3), which
      // is 121. The tolerance is for the rounding of coordinates.
      float const plano = static_cast<float>(100 + 3 * p.col + 5 * p.row);
      EXPECT_NEAR(Altitud(dem, g, p.col, p.row, modo), plano, 0.01) << p.col << "," << p.row << " mode " << modo;
    }
    int const c = static_cast<int>(p.col), r = static_cast<int>(p.row);
    EXPECT_EQ(Altitud(dem, g, p.col, p.row, 4), g.Muestra(c, r)) << p.col << "," << p.row;
  }
  // Mode 4 takes the corner above and to the left, not the nearest sample: the nearest would be
  // (3, 4) with 129, but the answer is 121.
  EXPECT_EQ(Altitud(dem, g, 2.9, 3.9, 4), g.Muestra(2, 3));
}

TEST_F(DemAltitud, EdgesOfTheGrid) {
  Rejilla const g = Hace_Rejilla(200, 150, [](int c, int r) { return 100 + 3 * c + 5 * r; });
  Tdem dem;
  Abre_Cargada(dem, g, "bordes");
  float const d = -1000.0f;
  // The last sample is in column 199 and row 149, yet a point up to one whole step further still
  // gets an answer, held at the last sample: column 200.0 on row 10 gives 100 + 597 + 50 = 747.
  // Before the first sample the point is held at sample 0, and more than one cell away the default
  // comes back.
  struct Caso {
    char const* nombre;
    double col, row;
    float esperado;
  } const casos[] = {
      {"on the last column", 200.0, 10.0, static_cast<float>(100 + 3 * 199 + 5 * 10)},
      {"on the last row", 10.0, 150.0, static_cast<float>(100 + 3 * 10 + 5 * 149)},
      {"on the last column and row", 199.0, 149.0, static_cast<float>(100 + 3 * 199 + 5 * 149)},
      {"past the last column", 200.01, 10.0, d},
      {"past the last row", 10.0, 150.01, d},
      {"half a cell before the first column", -0.5, 10.0, static_cast<float>(100 + 5 * 10)},
      {"half a cell before the first row", 10.0, -0.5, static_cast<float>(100 + 3 * 10)},
      {"more than a cell before", -1.01, 10.0, d},
  };
  for (auto const& c : casos) {
    EXPECT_NEAR(Altitud(dem, g, c.col, c.row, 0, d), c.esperado, 0.01) << c.nombre;
  }
  // Every ordered comparison with NaN is false, so a test that only looks for "below the minimum"
  // or "above the maximum" lets it through. It must give the default before any conversion to a
  // column or row.
  EXPECT_EQ(dem.Get_Altitude(NAN, g.Y(3), 0, d, -1, nullptr, nullptr), d);
  EXPECT_EQ(dem.Get_Altitude(g.X(3), INFINITY, 0, d, -1, nullptr, nullptr), d);
}

TEST_F(DemAltitud, InvalidSamplesAndTheDefault) {
  Rejilla g = Hace_Rejilla(200, 150, [](int c, int r) { return 1000 + 10 * c + 20 * r; });
  // Cell (10, 10): its top right sample is void. Cell (20, 20): all four. Cell (30, 30): the top pair.
  g.Muestra(11, 10) = -32768;
  // These are the four corners of one cell, so no weight can find a valid sample there.
  for (auto [c, r] : std::vector<std::pair<int, int>>{{20, 20}, {21, 20}, {21, 21}, {20, 21}}) g.Muestra(c, r) = -32768;
  g.Muestra(30, 30) = g.Muestra(31, 30) = -32768;
  Tdem dem;
  Abre_Cargada(dem, g, "vacios");
  float const d = -500.0f;
  // The top pair uses its left sample alone; the bottom pair interpolates.
  float const arriba = g.Muestra(10, 10);
  // At (10.25, 10.5) the top pair has only its left sample, 1300, which counts as the whole pair.
  // The bottom pair gives 0.75 * 1320 + 0.25 * 1330 = 1322.5, and the two halves make 1311.25.
  float const abajo = 0.75f * g.Muestra(10, 11) + 0.25f * g.Muestra(11, 11);
  EXPECT_NEAR(Altitud(dem, g, 10.25, 10.5, 0, d), 0.5f * arriba + 0.5f * abajo, 0.01);
  // With no valid sample at all the caller's default comes back, not the file's no-data value.
  EXPECT_EQ(Altitud(dem, g, 20.5, 20.5, 0, d), d);
  // A top pair at the default gives the bottom pair alone.
  float const fondo = 0.5f * g.Muestra(30, 31) + 0.5f * g.Muestra(31, 31);
  EXPECT_NEAR(Altitud(dem, g, 30.5, 30.25, 0, d), fondo, 0.01);
  // In a void the data flag says no; with the margin a point half a cell outside is read.
  EXPECT_FALSE(dem.Has_Data_At_XY(g.X(20), g.Y(20), false, true));
  // The last argument decides whether the sample is looked at. With false only the position
  // counts, so the void at (20, 20) passes.
  EXPECT_TRUE(dem.Has_Data_At_XY(g.X(20), g.Y(20), false, false));
  EXPECT_TRUE(dem.Has_Data_At_XY(g.X(40), g.Y(40), false, true));
  EXPECT_FALSE(dem.Has_Data_At_XY(g.X(-0.5), g.Y(40), false, true));
  EXPECT_TRUE(dem.Has_Data_At_XY(g.X(-0.5), g.Y(40), true, true));
  // The margin has a limit: a cell and a half outside is refused even when the samples are not
  // consulted.
  EXPECT_FALSE(dem.Has_Data_At_XY(g.X(-1.5), g.Y(40), true, false));
}

// A grid over the blocking test source: 2048 x 2048 samples (above 1100, so that the viewer builds
// levels) in cells of 256, UTM cells of 30 m.
TVisorQuorvGPSFormat_Cache* Rejilla_De_Prueba(Tdem& dem, celdas_prueba::FuenteTam*& fuente) {
  // Handed back through the reference so that the test can hold and release loads while the grid
  // reads through the viewer.
  fuente = new celdas_prueba::FuenteTam(2048, -2048);
  auto* visor = new TVisorQuorvGPSFormat_Cache(fuente, 256, 256, true, 0.75, false, false, false, 0, 0);
  DString error;
  EXPECT_TRUE(visor->Open(TStringNomFitx("C:\\maps\\espera.qdem"), error, 1, nullptr)) << error.c_str();
  // The same two texts that a grid file keeps together with a bar between them, header first. Here
  // they are passed separately to the two readers.
  std::string const cabecera = "BYTEORDER I\nNCOLS 2048\nNROWS 2048\nULXMAP 400000\nULYMAP 4700000\nXDIM 30\nYDIM 30\n";
  std::string const proyeccion = "Projection UTM\nZone 31\nDatum WGS 84\n";
  // The text readers are built over the memory of the two named strings, which stay alive until
  // the function ends, after the last use of either reader.
  TFicheroZKVdatos fc(FZKV_READ | FZKV_TEXT, cabecera.data(), static_cast<int>(cabecera.size()));
  TFicheroZKVdatos fp(FZKV_READ | FZKV_TEXT, proyeccion.data(), static_cast<int>(proyeccion.size()));
  // The && keeps the order of header, projection, extent and stops at the first step that fails,
  // so the error printed belongs to that step.
  EXPECT_TRUE(dem.Read_Header_Text(fc, error) && dem.Read_Projection(fp, error) && dem.Compute_Extent(error))
      << error.c_str();
  dem.Apply_Datum();
  dem.Reader = new TDibIGformat;
  dem.Reader->Set_Visor(visor, true);
  return visor;
}

TEST_F(DemAltitud, ACellStillLoadingAnswersMinus32767UntilItIsLoaded) {
  celdas_prueba::Ganchos ganchos(false);
  Tdem dem;
  celdas_prueba::FuenteTam* fuente = nullptr;
  Rejilla_De_Prueba(dem, fuente);
  // Set before the first lookup, so the cell it asks for is held from the start.
  fuente->bloquea = true;
  // Column 300, row 300. With cells of 256 that is cell (1, 1), 44 samples in from its left and
  // top, which are the arguments of Valor below.
  double const x = 400000.0 + 300 * 30.0, y = 4700000.0 - 300 * 30.0;
  float const valor = celdas_prueba::Valor(256, 256, 44, 44);
  for (int modo : {4, 0}) {
    SCOPED_TRACE(modo);
    // Starts at zero, so the positive value checked below can only have been written by the
    // lookup.
    int intentos = 0;
    // -32767 means "ask again". It must stay distinct from the default given here, -1000, and from
    // the no-data value, -32768, or a caller would take a cell still loading for a void.
    EXPECT_EQ(dem.Get_Altitude(x, y, modo, -1000.0f, -1, &intentos, nullptr), -32767.0f);
    EXPECT_GT(intentos, 0);
  }
  fuente->Abre_Todas();
  float v = -32767.0f;
  // Neither zero nor positive, so the wait below cannot end on a value that the lookup did not
  // write.
  int intentos = -1;
  ASSERT_TRUE(celdas_prueba::Espera([&] {
    v = dem.Get_Altitude(x, y, 4, -1000.0f, -1, &intentos, nullptr);
    // A coarser level's sample comes first, with the tries that ask for the finer one.
    return v != -32767.0f && intentos == 0;
  }));
  EXPECT_EQ(v, valor);
  // The point lies exactly on a sample, so the interpolation gives that sample all the weight and
  // mode 0 matches mode 4 exactly. No wait is needed, because its neighbours at 301 are in the
  // cell just loaded.
  EXPECT_EQ(dem.Get_Altitude(x, y, 0, -1000.0f, -1, &intentos, nullptr), valor);
}

TEST_F(DemAltitud, ACoarseStandInForAnEarlierSampleKeepsTheTriesWhenTheLastSampleIsFinal) {
  celdas_prueba::Ganchos ganchos(false);
  Tdem dem;
  celdas_prueba::FuenteTam* fuente = nullptr;
  TVisorQuorvGPSFormat_Cache* visor = Rejilla_De_Prueba(dem, fuente);
  // The point's bottom pair lies in level-0 cell (1, 1) and the stand-in for its top pair in level-1
  // cell (0, 0): both are loaded here, before the source blocks. Its top pair's own cell, level-0
  // (1, 0), then stays loading. Left to the one background loader, the open cells would load only if
  // it took them before the blocked one, which is the order of threads, not of the lookup.
  for (auto [nivel, fila, columna] : {std::array{0, 1, 1}, std::array{1, 0, 0}}) {
    TParamsSubTDib p;
    // Loads in the calling thread, which is why the cell can be asserted as loaded straight after
    // the request.
    p.multithread = 0;
    TBlockerCelda b;
    TCeldaRaster_GENERAL* c = Global_Cell_Cache()->Busca_o_Crea(visor->Level(nivel), fila, columna, p, b);
    ASSERT_TRUE(c != nullptr && c->Is_Loaded()) << nivel;
  }
  {
    // Cells have already been read from the source at this point, so the flag is changed under the
    // source's own mutex.
    std::lock_guard<std::mutex> l(fuente->m);
    fuente->bloquea = true;
  }
  // Columns 266 and 267, rows 255 and 256. The top pair is in the last row of cell (1, 0) and the
  // bottom pair in the first row of cell (1, 1), so one lookup mixes a held cell with a loaded
  // one.
  double const x = 400000.0 + 266.5 * 30.0, y = 4700000.0 - 255.5 * 30.0;
  int intentos = 0;
  float v = dem.Get_Altitude(x, y, 0, -1000.0f, -1, &intentos, nullptr);
  EXPECT_NE(v, -32767.0f);
  // The bottom samples are read last and are final. Had they overwritten the tries set for the top
  // pair, the caller would stop asking and keep the coarse height.
  EXPECT_GT(intentos, 0);
  // The sample 30 m south reads cell (1, 1) alone: final at once.
  TPixelMemo memo;
  EXPECT_NE(dem.Get_Altitude(x, y - 30.0, 0, -1000.0f, -1, &intentos, &memo), -32767.0f);
  // The variable still held the positive count of the previous lookup, so the call itself must
  // have brought it back to zero.
  EXPECT_EQ(intentos, 0);
  fuente->Abre_Todas();
  ASSERT_TRUE(celdas_prueba::Espera([&] {
    v = dem.Get_Altitude(x, y, 0, -1000.0f, -1, &intentos, nullptr);
    return v != -32767.0f && intentos == 0;
  }));
  // Both fractions are 0.5, so the result is the mean of the four samples. s2 and s3 go round the
  // cell, bottom right before bottom left, which is why s3 comes first in the bottom pair.
  float const s0 = celdas_prueba::Valor(256, 0, 10, 255), s1 = celdas_prueba::Valor(256, 0, 11, 255);
  float const s2 = celdas_prueba::Valor(256, 256, 11, 0), s3 = celdas_prueba::Valor(256, 256, 10, 0);
  EXPECT_FLOAT_EQ(v, 0.5f * (0.5f * s0 + 0.5f * s1) + 0.5f * (0.5f * s3 + 0.5f * s2));
}

TEST_F(DemAltitud, ACoarseRequestReadsOneSampleOfTheLevelItsResolutionAsksFor) {
  // The plane tells the levels apart at (301, 201): level 0 gives 2008, the mean of 2 x 2 samples
  // 2004 and the mean of 4 x 4 samples 2012. The tolerance of 0.51 below allows for rounding to
  // whole samples but not for a neighbouring level.
  Rejilla const g = Hace_Rejilla(512, 512, [](int c, int r) { return 100 + 3 * c + 5 * r; });
  Tdem dem;
  DString error;
  ASSERT_TRUE(Abre(dem, Hace_Qdem(Escribe_Ehdr(g, "grueso"), "grueso", kUtm), error)) << error.c_str();
  // A step of 130 m over cells of 30 m: its half is coarser than a cell, and 130 / 30 asks for zoom 4,
  // which the ladder reads at level 2 (each sample the mean of 4 x 4).
  float const v = Final([&](int* t) { return dem.Get_Altitude(g.X(301.0), g.Y(201.0), 0, -1000.0f, 130, t, nullptr); });
  // Level 2's sample (75, 50) stands for columns 300 to 303 and rows 200 to 203.
  EXPECT_NEAR(v, 100 + 3 * 301.5 + 5 * 201.5, 0.51);
  // The finest read of the same point interpolates level 0.
  float const fino = Final([&](int* t) { return dem.Get_Altitude(g.X(301.0), g.Y(201.0), 0, -1000.0f, -1, t, nullptr); });
  // Exact, because the point is on sample (301, 201) and takes no part of its neighbours: 100 +
  // 903 + 1005 = 2008.
  EXPECT_EQ(fino, 100 + 3 * 301 + 5 * 201);
}

// ---- Real data ----

TEST_F(DemTest, BilinearAltitudesEqualGdalwarpsAtRandomPoints) {
  ASSERT_TRUE(quorv_test::HavePeer("/usr/bin/python3"));
  // Importing the module is tried first, so a missing library is reported by name and not as a
  // failure to read heights.
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/python3 -c 'from osgeo import gdal' 2>/dev/null"), 0)
      << "python3-gdal (GDAL's warp library for Python) is missing";
  Tdem dem;
  DString error;
  ASSERT_TRUE(Abre(dem, Ventana(), error)) << error.c_str();
  std::vector<std::pair<double, double>> const puntos = dem_test::Puntos_Con_Datos(dem.Bounds.left, dem.Bounds.top, 54);
  std::istringstream in(dem_test::Alturas_Gdalwarp(puntos));
  TPixelMemo memo;
  int comparados = 0;
  double peor = 0.0;
  for (auto [x, y] : puntos) {
    double gdal = 0.0;
    // Extraction fails if the output has fewer heights than there are points. The cast is needed
    // because a stream's conversion to bool is explicit.
    ASSERT_TRUE(static_cast<bool>(in >> gdal)) << "after " << comparados << " points";
    float const v = Final([&](int* t) { return dem.Get_Altitude(x, y, 0, -9999.0f, -1, t, &memo); });
    // Only the largest difference is kept. A default of -9999 or an unfinished -32767 would also
    // end up here as an error of thousands of metres, so neither can pass for a height.
    peor = std::max(peor, std::fabs(v - gdal));
    ++comparados;
  }
  // Makes sure the limit below was tested on the full set of points, since an empty list would
  // leave the worst error at zero.
  EXPECT_EQ(comparados, 1000);
  EXPECT_LE(peor, 0.05);
}

TEST_F(DemTest, VoidsAndValueRangesOfTheFixture) {
  Tdem dem;
  DString error;
  ASSERT_TRUE(Abre(dem, Ventana(), error)) << error.c_str();
  // The samples come straight from the source file, so the expected values do not depend on the
  // grid's own reading.
  std::vector<int16_t> const muestras = dem_test::Muestras_Bil(dem_test::kVentana);
  int const w = dem_test::kVentanaColumnas, h = dem_test::kVentanaFilas;
  int vacios = 0;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      if (muestras[static_cast<size_t>(r) * w + c] != -32768) continue;
      ++vacios;
      // The middle of the cell: a corner's compact point may fall a hair into the cell before.
      double x = 0, y = 0;
      dem.Cell_To_XY(c, r, x, y);
      TPuntoCoord p;
      // Cell_To_XY gives the upper left corner. Half a cell is added in x and taken off in y,
      // because y falls as the rows go down.
      ASSERT_TRUE(dem.Projection.Unproject_XY(x + dem.Cell_Dx / 2, y - dem.Cell_Dy / 2, p, -1));
      EXPECT_FALSE(dem.Has_Data_At(p, false, true)) << c << "," << r;
    }
  // Shows that the loop above really met voids; without any, its checks would pass unseen.
  EXPECT_EQ(vacios, 275);

  // A rectangle inside cell (1, 1) of level 0, and one across cells (0 to 2, 0 to 1).
  struct Caso {
    // The second line holds the storage cells that the rectangle touches, each corner divided by
    // 128: columns 20 to 300 give cells 0 to 2, and rows 30 to 200 give cells 0 and 1.
    int c0, r0, c1, r1;  // the rectangle's corner cells
    int celda_c0, celda_r0, celda_c1, celda_r1;
  } const casos[] = {{140, 140, 200, 220, 1, 1, 1, 1}, {20, 30, 300, 200, 0, 0, 2, 1}};
  for (auto const& k : casos) {
    SCOPED_TRACE(k.c0);
    int32_t bajo = 32767, alto = 0;
    // Min_Max answers for whole storage cells, so the expected range covers all the samples of the
    // touched cells and not only those inside the rectangle. The cells on the right are cut at the
    // grid's last column.
    for (int r = k.celda_r0 * 128; r < std::min(h, (k.celda_r1 + 1) * 128); ++r)
      for (int c = k.celda_c0 * 128; c < std::min(w, (k.celda_c1 + 1) * 128); ++c) {
        int16_t const v = muestras[static_cast<size_t>(r) * w + c];
        // Samples of zero or less take no part in the range, which leaves out the voids. That is
        // also why the maximum can start at 0.
        if (v <= 0) continue;
        bajo = std::min<int32_t>(bajo, v);
        alto = std::max<int32_t>(alto, v);
      }
    TPuntoCoord a, b;
    ASSERT_TRUE(dem.Cell_Coord(k.c0, k.r0, a));
    ASSERT_TRUE(dem.Cell_Coord(k.c1, k.r1, b));
    TRectCoord rect;
    rect.Extend(a);
    rect.Extend(b);
    float lo = 0, hi = 0;
    // The range query loads its cells in the background: the answer once they are all there.
    bool ok = false;
    celdas_prueba::Espera([&] {
      ok = dem.Min_Max(rect, lo, hi);
      // The query can succeed while some cells are still missing and then gives a narrower range,
      // so true alone does not end the wait. The checks after it report the last range seen.
      return ok && lo == static_cast<float>(bajo) && hi == static_cast<float>(alto);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(lo, static_cast<float>(bajo));
    EXPECT_EQ(hi, static_cast<float>(alto));
  }
}

// ---- The grid as an element ----

TEST_F(DemTest, ExtentDatumsAndFields) {
  Rejilla const g = Hace_Rejilla(200, 150, [](int c, int r) { return 100 + c + r; });
  std::string const bil = Escribe_Ehdr(g, "ed50");
  Tdem dem;
  DString error;
  ASSERT_TRUE(Abre(dem, Hace_Qdem(bil, "ed50", std::string(kUtm) + " --datum 'European 1950'"), error))
      << error.c_str();
  EXPECT_EQ(dem.Tipo_Obj(), TipoObj_Dem);
  int32_t const ed50 = Datums_Engine().Find_Datum("European 1950");
  int32_t const wgs84 = Datums_Engine().Current_Index();
  // Datum keeps the file's own datum even though the bounds have been moved to the configured one.
  // Field 816 below still names European 1950 for the same reason.
  ASSERT_EQ(dem.Datum, ed50);
  // The header's corners moved from ED50 to the configured WGS 84: some 90 m west and 200 m south
  // in Catalonia.
  double const dx = dem.Bounds.left - g.ulx;
  double const dy = dem.Bounds.top - g.uly;
  // The limits are wide on purpose: a shift of 90 m by 200 m is about 219 m long. They only rule
  // out no shift at all and one of the wrong order.
  EXPECT_GT(std::hypot(dx, dy), 50.0);
  EXPECT_LT(std::hypot(dx, dy), 400.0);
  dem.Cambia_Datums_Todo(wgs84, ed50);
  EXPECT_NEAR(dem.Bounds.left, g.ulx, 0.01);
  EXPECT_NEAR(dem.Bounds.top, g.uly, 0.01);
  // Puts the bounds back in the configured datum, which the geographic lookups below rely on.
  dem.Cambia_Datums_Todo(ed50, wgs84);
  EXPECT_NEAR(dem.Bounds.left - g.ulx, dx, 0.05);

  // A geographic point in the configured datum, at the middle of cell (10, 10) of the plane.
  TPuntoCoord centro;
  // Half a cell past sample (10, 10) both ways, where the plane gives 100 + 10.5 + 10.5 = 121.
  ASSERT_TRUE(dem.Projection.Unproject_XY(dem.Bounds.left + 10.5 * 30, dem.Bounds.top - 10.5 * 30, centro, -1));
  EXPECT_NEAR(dem.Altitude_At(centro, 0, -1000.0f, nullptr), 121.0f, 0.01f);
  EXPECT_EQ(dem.Altitude_At(TPuntoCoord(), 0, -1000.0f, nullptr), -1000.0f);

  TRectCoord rect;
  EXPECT_TRUE(dem.Incre_Extremos(rect));
  TPuntoCoord primero, ultimo;
  ASSERT_TRUE(dem.Cell_Coord(0, 0, primero));
  ASSERT_TRUE(dem.Cell_Coord(199, 149, ultimo));
  TRectCoord esperado;
  // The expected extent is built from the first and last samples, so it ends on samples, like
  // Bounds.
  esperado.Extend(primero);
  esperado.Extend(ultimo);
  EXPECT_DOUBLE_EQ(rect.esquina1.x, esperado.esquina1.x);
  EXPECT_DOUBLE_EQ(rect.esquina2.y, esperado.esquina2.y);
  TRectCoordProy proy;
  EXPECT_TRUE(dem.Incre_Extremos2(proy));
  EXPECT_DOUBLE_EQ(proy.rect.esquina1.x, esperado.esquina1.x);

  TCampos campos;
  dem.Obten_Campos_Props(campos);
  std::vector<TEnumCampo> lista;
  for (int32_t i = 0; i < campos.Numero(); ++i) lista.push_back(campos[i].campo);
  // The order is checked as well as the contents. The list and the answers are separate matters:
  // 813 and 815 are answered below without being listed, while 1601 and 807 are listed but not
  // answered by the grid itself.
  EXPECT_EQ(lista, (std::vector<TEnumCampo>{1601, 1602, 812, 816, 1603, 1604, 807}));
  TValCampo v;
  ASSERT_TRUE(dem.Retorna_Val_Campo_Global(1602, v, false, false));
  // Position 5 means that the first size is written with five characters. atof then reads that
  // number and stops at the space.
  EXPECT_EQ(Texto(v.texto).find(" x "), 5u) << v.texto.c_str();
  EXPECT_NEAR(std::atof(v.texto.c_str()), 30.0, 0.1);
  ASSERT_TRUE(dem.Retorna_Val_Campo_Global(1603, v, false, false));
  EXPECT_EQ(v.AsInteger(), 150);
  EXPECT_EQ(Texto(v.texto), "150");
  ASSERT_TRUE(dem.Retorna_Val_Campo_Global(1604, v, false, false));
  EXPECT_EQ(v.AsInteger(), 200);
  ASSERT_TRUE(dem.Retorna_Val_Campo_Global(813, v, false, false));
  // Columns first, the opposite of the order of fields 1603 (rows) and 1604 (columns).
  EXPECT_EQ(Texto(v.texto), "200 x 150");
  ASSERT_TRUE(dem.Retorna_Val_Campo_Global(815, v, false, false));
  // Answered, but with an empty text, unlike the refused fields below, which return false.
  EXPECT_EQ(Texto(v.texto), "");
  ASSERT_TRUE(dem.Retorna_Val_Campo_Global(816, v, false, false));
  EXPECT_EQ(Texto(v.texto), "European 1950");
  ASSERT_TRUE(dem.Retorna_Val_Campo_Global(812, v, false, false));
  DString nombre;
  dem.Projection.Full_Name(nombre);
  EXPECT_EQ(Texto(v.texto), Texto(nombre));
  for (TEnumCampo otro : {1601, 807, 810, 0}) {
    TValCampo x;
    // Filled beforehand to show that a refused field also clears the text, so a value from an
    // earlier call cannot remain.
    x.texto = "old";
    EXPECT_FALSE(dem.Retorna_Val_Campo_Global(otro, x, false, false)) << otro;
    EXPECT_EQ(Texto(x.texto), "") << otro;
  }
  int32_t icono = 0;
  // Also filled beforehand: the grid is drawn with an icon number and must leave the path empty.
  TStringNomFitx ruta("x");
  EXPECT_EQ(dem.GetIcon(icono, ruta), nullptr);
  EXPECT_EQ(icono, 1);
  EXPECT_TRUE(ruta.IsEmpty());
  EXPECT_TRUE(dem.Visible_Modificable());
}

}  // namespace

// ---- The tool's elevation texts ----

namespace {

// Adds nothing to the base; it gives the tests of the tool a group name of their own.
class DemHerramienta : public DemTest {};

TEST_F(DemHerramienta, AnSrtmTileGetsItsHeaderFromItsName) {
  std::string const tile = std::string(QUORV_FIXTURES_DIR) + "/srtm/N42E001.hgt.zip";
  std::vector<int16_t> const ventana = dem_test::Muestras_Bil(dem_test::kVentana);
  for (bool intercambiado : {false, true}) {
    SCOPED_TRACE(intercambiado ? "swapped" : "as is");
    // The name gives the tile's lower left corner, 42 north and 1 east. The header wants the upper
    // left one, so ULYMAP comes out as 42 + 1 = 43.
    std::string const qdem = Ruta(intercambiado ? "N42E001_m.qdem" : "N42E001.qdem");
    ASSERT_EQ(dem_test::Make_Rmap(tile + " " + qdem + " --cell 128x128 --encoding 9" +
                                  (intercambiado ? " --swap-bytes" : "")),
              0)
        << quorv_test::ReadFileBytes(Ruta("make_rmap.err"));
    Tdem dem;
    DString error;
    ASSERT_TRUE(Abre(dem, qdem, error)) << error.c_str();
    DString extra;
    ASSERT_TRUE(dem.Reader->visor->Read_Extra_Data(extra, error));
    EXPECT_EQ(Texto(extra), std::string("BYTEORDER ") + (intercambiado ? "M" : "I") +
                                "\nNROWS 1201\nNCOLS 1201\nNBITS 16\nULXMAP 1\nULYMAP 43\nXDIM 0.000833333333333333\n"
                                "YDIM 0.000833333333333333\nNODATA -32768\n|Projection GEOGRAPHIC\nDatum WGS 84\n");
    EXPECT_EQ(dem.Columns, 1201);
    EXPECT_EQ(dem.Rows, 1201);
    EXPECT_EQ(dem.No_Data, -32768);
    EXPECT_EQ(dem.Sample_Bytes, 2);
    EXPECT_DOUBLE_EQ(dem.Bounds.left, 1.0);
    EXPECT_DOUBLE_EQ(dem.Bounds.top, 43.0);
    // 1201 samples make 1200 steps of 1/1200 degree, exactly one degree, so the last column lies
    // on 2 east and the last row on 42 north.
    EXPECT_NEAR(dem.Bounds.right, 2.0, 1e-6);
    EXPECT_NEAR(dem.Bounds.bottom, 42.0, 1e-6);
    // The fixture's window starts at column 500, row 400 of the tile.
    int distintas = 0;
    // Steps of 7 and 5 take 43 rows by 72 columns, 3096 samples spread over the window, without
    // reading all 108000.
    for (int r = 0; r < dem_test::kVentanaFilas; r += 7)
      for (int c = 0; c < dem_test::kVentanaColumnas; c += 5)
        distintas += dem.Cell_Value(500 + c, 400 + r, 0, nullptr, nullptr) !=
                             ventana[static_cast<size_t>(r) * dem_test::kVentanaColumnas + c]
                         ? 1
                         : 0;
    EXPECT_EQ(distintas, 0);
  }
}

TEST_F(DemHerramienta, InputsTheToolRefuses) {
  // 18 bytes: a square tile of 3 x 3 samples of two bytes. The name is then the only thing wrong
  // with it.
  quorv_test::WriteFileBytes(Ruta("sin_nombre.hgt"), std::string(2 * 3 * 3, '\0'));
  quorv_test::WriteFileBytes(Ruta("sin_cabecera.bil"), std::string(20, '\0'));
  Rejilla const g = Hace_Rejilla(10, 10, [](int, int) { return 1; });
  std::string const corta = Escribe_Ehdr(g, "corta");
  // Done after Escribe_Ehdr, whose header still announces 10 x 10 samples. Those need 200 bytes
  // and the file now has 50.
  quorv_test::WriteFileBytes(corta, std::string(50, '\0'));
  // A tile without a position in its name is written without the grid's text, which a grid then
  // cannot open.
  ASSERT_EQ(dem_test::Make_Rmap(Ruta("sin_nombre.hgt") + " " + Ruta("sin_nombre.qdem")), 0);
  EXPECT_NE(quorv_test::ReadFileBytes(Ruta("make_rmap.err")).find("gives no position; written without the grid header"),
            std::string::npos);
  Tdem dem;
  DString error;
  // The tool ends with 0 for this input, so the refusal only comes when the grid is opened and
  // finds no header text.
  EXPECT_FALSE(Abre(dem, Ruta("sin_nombre.qdem"), error));
  EXPECT_EQ(Texto(error), "This image has no exta data section");
  EXPECT_EQ(dem.Reader, nullptr);
  struct Caso {
    std::string entrada;
    char const* mensaje;
  } const casos[] = {
      {Ruta("sin_cabecera.bil"), "sin_cabecera.hdr: cannot be opened"},
      {corta, "shorter than its header says"},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.entrada);
    // Here the tool itself refuses: it ends with 1, and its message must say what is wrong with
    // the input.
    EXPECT_EQ(dem_test::Make_Rmap(c.entrada + " " + Ruta("x.qdem")), 1);
    EXPECT_NE(quorv_test::ReadFileBytes(Ruta("make_rmap.err")).find(c.mensaje), std::string::npos)
        << quorv_test::ReadFileBytes(Ruta("make_rmap.err"));
  }
}

}  // namespace
