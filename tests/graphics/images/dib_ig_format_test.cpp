/*
 * Checks how images are loaded and served: the reader chosen by extension, files found in zips,
 * packages or on a web server, rasters left behind a viewer, and symbol bitmaps given a
 * transparent colour. The tests share a fixture that gives each its own folder and writes BMP
 * files with a known colour at each pixel, so a wrong row or column shows in one lookup. A fake
 * viewer takes the place of a big raster and records what the image asks of it, while a local web
 * server feeds the download test. Failure cases check the message and also what state the image is
 * left in.
 */
#include "engine/graphics/images/dib_ig_format.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <dirent.h>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/archivo_multiple.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/zip_member_file.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/maps/raster/visor_grandes_bitmaps.h"
#include "platform/file_system.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/paquete.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Nombre;
using quorv_test::ReadFileBytes;
using quorv_test::RunCommand;
using quorv_test::WriteFileBytes;

// A raster of a given size whose pixel (x, y) is (x, y, 9) at 1:1; it counts and keeps the requests.
class VisorFalso : public TVisorGrandesBitmaps {
 public:
  VisorFalso(int w, int h) : w_(w), h_(h) {}
  void Close() override { ++cierres; }
  bool Open(TStringNomFitx const&, DString& error, int opcion, char const*) override {
    ++aperturas;
    opcion_ = opcion;
    if (falla_apertura) {
      error += "fake open failed";
      return false;
    }
    // The size reaches the inherited fields only here, so tests that don't go through
    // Lee_GranBitmap call Open themselves before using the image.
    width = w_;
    height = h_;
    return true;
  }
  bool Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params) override {
    ++peticiones;
    // Recorded before the failure switch is looked at, so a test can inspect the rectangles of a
    // refused request too.
    ultimo_origen = origen;
    ultimo_destino = destino;
    if (falla_generacion) {
      params.texto = "fake: the raster is gone";
      return false;
    }
    int ancho = destino.right - destino.left;
    int alto = destino.bottom - destino.top;
    // The negative height makes the bitmap top-down, so row 0 is the top row of the requested
    // zone. There is no scaling: with origen.left = 200, destination column 5 shows raster column
    // 205.
    if (params.dib == nullptr || !params.dib->Crea(ancho, -alto, 24)) return false;
    for (int y = 0; y < alto; ++y)
      for (int x = 0; x < ancho; ++x) params.dib->SetPixel(x, y, TColorIG(x + origen.left, y + origen.top, 9), -1);
    return true;
  }
  int Get_Bits_Per_Pixel() override { return 24; }
  bool Is_Transparent() override { return true; }

  int aperturas = 0, cierres = 0, peticiones = 0, opcion_ = 0;
  bool falla_apertura = false, falla_generacion = false;
  TRectIG ultimo_origen{0, 0, 0, 0}, ultimo_destino{0, 0, 0, 0};

 private:
  int w_, h_;
};

class FormatTest : public ::testing::Test {
 protected:
  // The counter gives each test a folder of its own, so files left by one test can't satisfy
  // another.
  void SetUp() override { dir_ = quorv_test::NewTempSubdir("fmt_" + std::to_string(++n_)); }
  // Ruta is the path for the shell and the byte helpers; Interno gives the same path as the
  // engine's loaders take it.
  std::string Ruta(std::string const& f) const { return dir_ + "/" + f; }
  std::string Interno(std::string const& f) const { return Nombre(Ruta(f)).c_str(); }
  // A 24-bit BMP of w x h whose pixels are (x, y, 50) with the bottom-right one magenta.
  void Bmp(std::string const& f, int w, int h) {
    TDibIG dib;
    // The ASSERT macros need a void function, and a failure here leaves only this helper, not the
    // test that called it.
    ASSERT_TRUE(dib.Crea(w, -h, 24));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) dib.SetPixel(x, y, TColorIG(x, y, 50), -1);
    // The corner differs from the other pixels, so it serves both as proof that the last pixel
    // arrived and as the colour the symbol tests expect to turn transparent.
    dib.SetPixel(w - 1, h - 1, TColorIG(255, 0, 255), -1);
    DString error;
    ASSERT_TRUE(dib.SaveFile_BMP(Nombre(Ruta(f)).c_str(), error));
  }
  std::string dir_;
  // Static because GoogleTest builds a new fixture object for each test; a plain member would
  // restart at zero.
  static int n_;
};
int FormatTest::n_ = 0;

TEST_F(FormatTest, TheExtensionChoosesTheReaderWithoutCase) {
  Bmp("x.Bmp", 5, 3);
  TDibIGformat imagen;
  DString error;
  ASSERT_TRUE(imagen.Lee(Interno("x.Bmp").c_str(), error)) << error.c_str();
  EXPECT_EQ(imagen.Width(), 5);
  EXPECT_TRUE(error.IsEmpty());
  ASSERT_TRUE(WriteFileBytes(Ruta("x.xyz"), "whatever"));
  EXPECT_FALSE(imagen.Lee(Interno("x.xyz").c_str(), error));
  EXPECT_STREQ(error.c_str(), "Unknown bitmap file extension: x.xyz");
  // A failed load empties the image: the 5 x 3 picture read before is gone.
  EXPECT_TRUE(imagen.Es_Vacio(15));
  int w = 0, h = 0, b = 0;
  ASSERT_TRUE(TDibIGformat::Lee_Cabecera_File(Interno("x.Bmp").c_str(), w, h, b));
  EXPECT_EQ(w, 5);
  // The header's height keeps its sign, so three rows stored top-down come back as -3.
  EXPECT_EQ(h, -3);
  EXPECT_EQ(b, 24);
  // A value no file here has, to show that a failed header read leaves the caller's variables
  // alone.
  w = 1;
  EXPECT_FALSE(TDibIGformat::Lee_Cabecera_File(Interno("x.xyz").c_str(), w, h, b));
  EXPECT_EQ(w, 1);
}

TEST_F(FormatTest, AMissingFileIsReadFromTheZipNamedLikeItsFolder) {
  if (!quorv_test::HaveProgram("zip")) FAIL() << "needs zip";
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(6, 4, 16));
  dib.SetPixel(5, 3, 0xF800);
  TDibIGformat original;
  ASSERT_TRUE(original.Asigna(dib));
  ASSERT_TRUE(RunCommand("mkdir -p " + Ruta("simbolos")) == 0);
  DString error;
  ASSERT_TRUE(original.Guarda_QBMP(Interno("simbolos/icono.qbmp").c_str(), error));
  // The archive sits beside the folder and holds the bare file name. Removing the loose file
  // leaves the zip as the only source for the load below.
  ASSERT_EQ(RunCommand("cd " + Ruta("simbolos") + " && zip -q ../simbolos.zip icono.qbmp && rm icono.qbmp"), 0);
  TDibIGformat imagen;
  ASSERT_TRUE(imagen.Lee(Interno("simbolos/icono.qbmp").c_str(), error)) << error.c_str();
  // Falling back to the zip must not leave a complaint about the missing loose file.
  EXPECT_TRUE(error.IsEmpty()) << error.c_str();
  EXPECT_EQ(imagen.GetPixelIndex(5, 3), 0xF800u);
  TDibIGformat falta;
  EXPECT_FALSE(falta.Lee(Interno("simbolos/otro.qbmp").c_str(), error));
}

TEST_F(FormatTest, ADem9FileIsA128By128TopDownTile) {
  std::vector<int16_t> tile(128 * 128);
  // Values rise along a row and fall down a column, so swapped axes or flipped rows are noticed:
  // column 100 of row 3 holds 1000 + 100 - 3 = 1097.
  for (int i = 0; i < 128 * 128; ++i) tile[i] = static_cast<int16_t>(1000 + i % 128 - i / 128);
  ASSERT_TRUE(WriteFileBytes(Ruta("t.raw"), std::string(reinterpret_cast<char const*>(tile.data()), tile.size() * 2)));
  ASSERT_EQ(RunCommand(std::string(QUORV_BIN_DIR) + "/make_dem9 " + Ruta("t.raw") + " " + Ruta("t.dem9") + " 128 128"), 0);
  TDibIGformat imagen;
  DString error;
  ASSERT_TRUE(imagen.Lee(Interno("t.dem9").c_str(), error)) << error.c_str();
  EXPECT_EQ(imagen.Width(), 128);
  EXPECT_EQ(imagen.Height(), -128);
  EXPECT_EQ(imagen.Bits_Per_Pixel(), 16);
  // The samples are signed, so the raw 16-bit pixel is cast back before comparing.
  EXPECT_EQ(static_cast<int16_t>(imagen.GetPixelIndex(100, 3)), tile[3 * 128 + 100]);
  ASSERT_TRUE(WriteFileBytes(Ruta("corto.dem9"), ReadFileBytes(Ruta("t.dem9")).substr(0, 100)));
  EXPECT_FALSE(imagen.Lee(Interno("corto.dem9").c_str(), error));
  ASSERT_TRUE(WriteFileBytes(Ruta("vacio.dem9"), ""));
  // A fresh string, because the exact comparison below would also see any text left by the
  // truncated file.
  DString e2;
  EXPECT_FALSE(imagen.Lee(Interno("vacio.dem9").c_str(), e2));
  EXPECT_STREQ(e2.c_str(), "Error reading dem9 file");
}

TEST_F(FormatTest, ADynamicImageForwardsToItsViewer) {
  TDibIGformat imagen;
  auto* visor = new VisorFalso(3000, -2000);
  DString error;
  ASSERT_TRUE(visor->Open(TStringNomFitx("x"), error, 1, nullptr));
  // With true the image owns the viewer and the test must not delete it; CargaGranBitmapEntero
  // below passes false and deletes its own.
  imagen.Set_Visor(visor, true);
  EXPECT_TRUE(imagen.EsDinamico());
  EXPECT_EQ(imagen.Width(), 3000);
  EXPECT_EQ(imagen.Height(), -2000);
  EXPECT_EQ(imagen.Bits_Per_Pixel(), 24);
  EXPECT_TRUE(imagen.EsTransparente());
  EXPECT_EQ(imagen.MemoriaUsada(), 108 + visor->Memory_Used());
  EXPECT_EQ(visor->Memory_Used(), static_cast<int64_t>(sizeof(TVisorGrandesBitmaps)));
  // Only the address matters here: the test checks that it reaches the viewer and is cleared
  // again.
  TFiltroDib* filtro = reinterpret_cast<TFiltroDib*>(&imagen);
  EXPECT_TRUE(imagen.Aplica_Filtro(filtro));
  EXPECT_EQ(visor->filter, filtro);
  imagen.ResetFiltro(0);
  EXPECT_EQ(visor->filter, nullptr);
  // The owned viewer goes with this call, so visor must not be used after it.
  imagen.Deletea();
  EXPECT_FALSE(imagen.EsDinamico());
  EXPECT_FALSE(imagen.EsTransparente());
}

TEST_F(FormatTest, LeeGranBitmapLoadsWholeOrStaysDynamic) {
  DString error;
  {
    // Fits in memory: loaded whole at 1:1, the viewer gone, 200 dots per inch.
    TDibIGformat imagen;
    auto* visor = new VisorFalso(900, 700);
    imagen.Set_Visor(visor, true);
    ASSERT_TRUE(imagen.Lee_GranBitmap("r.rmap", error, nullptr, false, nullptr));
    EXPECT_FALSE(imagen.EsDinamico());
    EXPECT_EQ(imagen.Width(), 900);
    EXPECT_EQ(imagen.AHeight(), 700);
    // Colour components keep the low byte of the coordinates: 899 gives 131 and 699 gives 187.
    EXPECT_EQ(imagen.GetPixel(899, 699), TColorIG(899 & 0xFF, 699 & 0xFF, 9));
    // 200 dots per inch is 200 / 0.0254 = 7874 pixels per metre, rounded down.
    EXPECT_EQ(imagen.GetInfo()->biXPelsPerMeter, 7874);
    EXPECT_EQ(imagen.GetInfo()->biYPelsPerMeter, 7874);
  }
  {
    TDibIGformat imagen;
    auto* visor = new VisorFalso(900, 700);
    imagen.Set_Visor(visor, true);
    // The same size as above, but the fourth argument keeps the viewer although the raster would
    // fit in memory.
    ASSERT_TRUE(imagen.Lee_GranBitmap("r.rmap", error, nullptr, true, nullptr));
    EXPECT_TRUE(imagen.EsDinamico());
    EXPECT_EQ(visor->sirve_subimagenes, 1);
    // Staying dynamic means that opening reads no pixels; they are asked for later, zone by zone.
    EXPECT_EQ(visor->peticiones, 0);
    EXPECT_EQ(visor->opcion_, 1);
  }
  {
    TDibIGformat imagen;
    // At 24 bits this would take 75,000,000 bytes, against 1,890,000 for 900 x 700, so it stays
    // dynamic without being told to.
    auto* visor = new VisorFalso(5000, 5000);
    imagen.Set_Visor(visor, true);
    ASSERT_TRUE(imagen.Lee_GranBitmap("r.rmap", error, nullptr, false, nullptr));
    EXPECT_TRUE(imagen.EsDinamico());
    EXPECT_EQ(imagen.GetBits(), nullptr);
  }
  {
    TDibIGformat imagen;
    auto* visor = new VisorFalso(5, 5);
    visor->falla_apertura = true;
    imagen.Set_Visor(visor, true);
    DString e;
    EXPECT_FALSE(imagen.Lee_GranBitmap("r.rmap", e, nullptr, false, nullptr));
    // A failed open also detaches the viewer, and the viewer's own message reaches the caller
    // unchanged.
    EXPECT_FALSE(imagen.EsDinamico());
    EXPECT_STREQ(e.c_str(), "fake open failed");
  }
}

TEST_F(FormatTest, CargaGranBitmapEnteroAsksForTheWholeRaster) {
  TDibIGformat imagen;
  auto* visor = new VisorFalso(40, -30);
  DString error;
  ASSERT_TRUE(visor->Open(TStringNomFitx("x"), error, 1, nullptr));
  visor->falla_generacion = true;
  // The test keeps ownership because it reads the viewer's record after the image has let go of
  // it.
  imagen.Set_Visor(visor, false);
  EXPECT_FALSE(imagen.Carga_GranBitmapEntero("x", error, nullptr));
  EXPECT_STREQ(error.c_str(), "fake: the raster is gone");
  // Right and bottom excluded: the whole raster is (0, 0, w, h).
  EXPECT_EQ(visor->ultimo_origen.right, 40);
  // The viewer's height is -30, but the rectangle uses its absolute value.
  EXPECT_EQ(visor->ultimo_origen.bottom, 30);
  EXPECT_EQ(visor->ultimo_destino.right, 40);
  EXPECT_FALSE(imagen.EsDinamico());
  delete visor;
}

TEST_F(FormatTest, GeneraSubTdib2NeverEnlargesAndRewritesTheRectangle) {
  TDibIGformat imagen;
  auto* visor = new VisorFalso(3000, 3000);
  DString error;
  ASSERT_TRUE(visor->Open(TStringNomFitx("x"), error, 1, nullptr));
  imagen.Set_Visor(visor, true);
  TDibIG destino;
  TParamsSubTDib params;
  params.dib = &destino;
  TRectIG origen(200, 300, 300, 400);
  // Refused until the viewer declares, through sirve_subimagenes, that it serves zones.
  EXPECT_FALSE(imagen.Genera_SubTdib2(TRectIG(0, 0, 512, 512), origen, params));
  visor->sirve_subimagenes = 1;
  ASSERT_TRUE(imagen.Genera_SubTdib2(TRectIG(0, 0, 512, 512), origen, params));
  // origen is both input and output: it goes in as the raster zone (200, 300)-(300, 400) and comes
  // back as the part of the destination that was filled. A 100 x 100 zone fills only 100 x 100 of
  // the 512 x 512 asked for.
  EXPECT_EQ(origen.left, 0);
  EXPECT_EQ(origen.top, 0);
  EXPECT_EQ(origen.right, 100);
  EXPECT_EQ(origen.bottom, 100);
  EXPECT_EQ(visor->ultimo_origen.left, 200);
  // Zero width: the call fails and must leave the rectangle as it was.
  TRectIG vacio(5, 5, 5, 9);
  EXPECT_FALSE(imagen.Genera_SubTdib2(TRectIG(0, 0, 512, 512), vacio, params));
  EXPECT_EQ(vacio.left, 5);
}

// A loopback web server of Python's serving the test's folder.
class Servidor {
 public:
  explicit Servidor(std::string const& dir) : dir_(dir) {
    // Starting from the process id keeps simultaneous runs apart: process 45123 tries 25123, then
    // 25130, and so on. A port counts as free if a bind to it succeeds, and the probe socket is
    // closed before the server needs the port.
    for (puerto_ = 20000 + getpid() % 20000; puerto_ < 65000; puerto_ += 7) {
      int s = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(puerto_));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bool libre = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
      close(s);
      if (libre) break;
    }
    // The log and the process id go to the parent folder, so the served folder keeps only the
    // test's images and its entries can be counted.
    RunCommand("cd " + dir_ + " && /usr/bin/python3 -m http.server " + std::to_string(puerto_) +
               " --bind 127.0.0.1 > " + dir_ + "/../server.log 2>&1 & echo $! > " + dir_ + "/../server.pid");
    // The server starts in the background, so wait until it accepts connections, for about five
    // seconds at most. Running out of tries isn't reported here; the test checks Escucha itself.
    for (int i = 0; i < 100 && !Escucha(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~Servidor() {
    std::string pid = ReadFileBytes(dir_ + "/../server.pid");
    // The file ends in the newline written by echo, which is cut off before the number goes into
    // the command.
    if (!pid.empty()) RunCommand("kill " + pid.substr(0, pid.find('\n')));
  }
  bool Escucha() const {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(puerto_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    close(s);
    return ok;
  }
  std::string Url(std::string const& f) const { return "http://127.0.0.1:" + std::to_string(puerto_) + "/" + f; }
  int puerto_;

 private:
  std::string dir_;
};

// Counts a folder's entries without "." and ".."; a folder that can't be opened counts as empty.
int Entradas(std::string const& carpeta) {
  DIR* d = opendir(carpeta.c_str());
  if (d == nullptr) return 0;
  int n = 0;
  while (dirent* e = readdir(d)) n += std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0;
  closedir(d);
  return n;
}

TEST_F(FormatTest, HttpImagesAreFetchedIntoAPrivateFolderThatGoes) {
  if (access("/usr/bin/python3", X_OK) != 0) FAIL() << "needs /usr/bin/python3";
  std::string web = Ruta("web");
  ASSERT_EQ(RunCommand("mkdir -p " + web), 0);
  Bmp("web/foto.bmp", 9, 4);
  Servidor servidor(web);
  ASSERT_TRUE(servidor.Escucha()) << "the Python web server did not start";
  std::string temporal = plat::SystemName(TZipMemberFile::Carpeta_Temporal().Nombre_Sistema().c_str());
  // Compared as a difference, so entries already in the temporary folder don't matter.
  int antes = Entradas(temporal);
  TDibIGformat imagen;
  DString error;
  ASSERT_TRUE(imagen.Lee(servidor.Url("foto.bmp").c_str(), error)) << error.c_str();
  EXPECT_EQ(imagen.Width(), 9);
  EXPECT_EQ(imagen.GetPixel(8, 3), TColorIG(255, 0, 255));
  // The download is already gone while the image is still in use, so the pixels can't depend on
  // the file.
  EXPECT_EQ(Entradas(temporal), antes);
  // A 404 and a closed port answer false and leave nothing behind.
  DString e404;
  EXPECT_FALSE(imagen.Lee(servidor.Url("no_hay.bmp").c_str(), e404));
  EXPECT_NE(std::string(e404.c_str()).find("404"), std::string::npos) << e404.c_str();
  EXPECT_EQ(Entradas(temporal), antes);
  DString cerrado;
  EXPECT_FALSE(imagen.Lee(("http://127.0.0.1:" + std::to_string(servidor.puerto_ + 1) + "/foto.bmp").c_str(), cerrado));
  EXPECT_FALSE(cerrado.IsEmpty());
  EXPECT_EQ(Entradas(temporal), antes);
  EXPECT_EQ(Entradas(web), 1);
}

TEST_F(FormatTest, SymbolBitmapsMakeTheirBottomRightColourTransparent) {
  Bmp("s.bmp", 10, 6);
  TDibIGyMask simbolo;
  DString error;
  ASSERT_TRUE(simbolo.Lee(Interno("s.bmp").c_str(), error)) << error.c_str();
  EXPECT_STREQ(simbolo.nombre.c_str(), Interno("s.bmp").c_str());
  EXPECT_EQ(simbolo.Width(), 10);
  EXPECT_EQ(simbolo.Height(), 6);
  ASSERT_TRUE(simbolo.Dib.Tiene_AlphaBuffer());
  int linea = simbolo.Dib.AlphaLineSize();
  // Row 5, column 9 is the bottom-right pixel of the 10 x 6 bitmap. Here 255 marks a transparent
  // pixel and 0 an opaque one; rows are AlphaLineSize bytes apart, which need not equal the width.
  EXPECT_EQ(simbolo.Dib.GetAlphaBits()[5 * linea + 9], 255);
  EXPECT_EQ(simbolo.Dib.GetAlphaBits()[0], 0);
  EXPECT_EQ(simbolo.MemoriaUsada(), simbolo.nombre.memsize() + 8 + simbolo.Dib.MemoriaUsada());
  // Wider than 64 pixels: no transparency.
  Bmp("ancho.bmp", 65, 2);
  TDibIGyMask ancho;
  ASSERT_TRUE(ancho.Lee(Interno("ancho.bmp").c_str(), error));
  EXPECT_FALSE(ancho.Dib.Tiene_AlphaBuffer());
  EXPECT_EQ(ancho.Dib.Bits_Per_Pixel(), 24);
  // A failed load keeps the bitmap.
  EXPECT_FALSE(simbolo.Lee(Interno("falta.bmp").c_str(), error));
  // Unlike TDibIGformat, which a failed load leaves empty.
  EXPECT_EQ(simbolo.Width(), 10);
  // From a zip named like the folder.
  if (!quorv_test::HaveProgram("zip")) FAIL() << "needs zip";
  ASSERT_EQ(RunCommand("mkdir -p " + Ruta("pack") + " && cp " + Ruta("s.bmp") + " " + Ruta("pack/z.bmp") + " && cd " +
                       Ruta("pack") + " && zip -q ../pack.zip z.bmp && rm z.bmp"),
            0);
  TDibIGyMask zip;
  ASSERT_TRUE(zip.Lee(Interno("pack/z.bmp").c_str(), error)) << error.c_str();
  EXPECT_TRUE(zip.Dib.Tiene_AlphaBuffer());
  // From inside a larger file.
  ASSERT_TRUE(WriteFileBytes(Ruta("dentro.dat"), "1234567" + ReadFileBytes(Ruta("s.bmp")) + "tail"));
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(Ruta("dentro.dat")), FZKV_READ | FZKV_BINARY));
  // Stops just past the seven leading bytes: Read_BMP starts at the file's current position, and
  // the bytes after the bitmap must not disturb it.
  f.Skip(7);
  TDibIGyMask dentro;
  ASSERT_TRUE(dentro.Read_BMP(f));
  EXPECT_TRUE(dentro.Dib.Tiene_AlphaBuffer());
  TDibIGyMask nuevo;
  ASSERT_TRUE(nuevo.Crea(4, -4, 16, true));
  EXPECT_TRUE(nuevo.Dib.Tiene_AlphaBuffer());
}

TEST_F(FormatTest, ASymbolInsideATrackFile) {
  Bmp("s.bmp", 8, 5);
  ASSERT_TRUE(WriteFileBytes(Ruta("ruta.btrk"), quorv_test::Paquete_Bytes({{"s.bmp", ReadFileBytes(Ruta("s.bmp"))}})));
  // The package reader's globals have to exist before Lee looks inside the track file.
  TArchivoMultipleReadR::CreateGlobals();
  TDibIGyMask simbolo;
  DString error;
  // The member's name follows the package's path after a backslash, as if the package were a
  // folder.
  bool ok = simbolo.Lee((Interno("ruta.btrk") + "\\s.bmp").c_str(), error);
  // Deleted before the result is asserted, since a failed ASSERT returns at once and would leave
  // the globals behind for later tests.
  TArchivoMultipleReadR::DeleteGlobals();
  ASSERT_TRUE(ok) << error.c_str();
  EXPECT_EQ(simbolo.Width(), 8);
  ASSERT_TRUE(simbolo.Dib.Tiene_AlphaBuffer());
  // Row 4, column 7 is the bottom-right pixel of the 8 x 5 symbol, so transparency is applied to
  // package members too.
  EXPECT_EQ(simbolo.Dib.GetAlphaBits()[4 * simbolo.Dib.AlphaLineSize() + 7], 255);
}

}  // namespace
