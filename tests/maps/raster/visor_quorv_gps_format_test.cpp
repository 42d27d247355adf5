/*
 * Tests the reader of layered raster files by writing small pictures to disk and reading them
 * back. A picture generated from a size, a depth and a seed is packed into layers and cells,
 * opened by the viewer, and each decoded cell is compared with the same cut of that picture.
 * Damage is done in two ways: to the fields before the file is written, or to single bytes of the
 * finished file. The checks rely on a clear split: a bad header or layer table makes the opening
 * fail, while a bad cell or layer header fails only the reads that need it.
 */
#include "engine/maps/raster/visor_quorv_gps_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/dustring.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/base/var_config.h"
#include "engine/graphics/idc.h"
#include "tests/maps/raster/rmap_fixture.h"
#include "tests/support/default_codepage.h"
#include "tests/support/idioma_global.h"

namespace {

using rmap_test::Abre;
using rmap_test::Escribe;
using rmap_test::Imagen;
using rmap_test::Lee_Celda;
using rmap_test::Mismas_Filas;
using rmap_test::Ruta;

// A 13 x 7 picture in cells of 5 x 3: a 3 x 3 grid whose last column and row are narrower.
TRmapFichero Fichero(int32_t bpp = 24, int32_t version = 10, uint32_t semilla = 1) {
  // Callers compare with a second Imagen call of the same size, depth and seed, so these values
  // and the defaults have to agree with the ones used there. The last cell of layer 0 is 3 x 1,
  // what 13 x 7 leaves after two columns of 5 and two rows of 3.
  TRmapOpciones o;
  o.version = version;
  o.cell_width = 5;
  o.cell_height = 3;
  o.niveles = 2;
  TRmapFichero f;
  std::string error;
  EXPECT_TRUE(Build_Rmap(Imagen(13, 7, bpp, semilla), o, f, error)) << error;
  return f;
}

// Builds the file of a picture, writes it under the name and opens it.
void Abre_Construido(TVisorQuorvGPSFormat& v, TRmapImagen const& im, TRmapOpciones const& o, std::string const& nombre) {
  TRmapFichero f;
  std::string e;
  // A failed ASSERT leaves only this helper; the calling test runs on with a viewer that is not
  // open.
  ASSERT_TRUE(Build_Rmap(im, o, f, e)) << e;
  DString error;
  ASSERT_TRUE(Abre(v, Escribe(f, nombre), error)) << error.c_str();
}

TEST(VisorQuorvGPSFormat, VersionsFourToTenOpenWithTheirReservedWords) {
  for (int32_t version = 4; version <= 10; ++version) {
    for (char const* ext : {"rmap", "rtmap", "rmapf"}) {
      TRmapFichero f = Fichero(24, version);
      // Any value other than zero will do: the opening has to accept the file whatever this word
      // holds.
      f.reservado6 = 77;
      std::string nombre = std::to_string(version);
      nombre += '.';
      nombre += ext;
      std::string ruta = Escribe(f, nombre);
      TVisorQuorvGPSFormat v;
      DString error;
      ASSERT_TRUE(Abre(v, ruta, error)) << version << " " << error.c_str();
      EXPECT_EQ(v.width, 13);
      EXPECT_EQ(v.height, -7);
      EXPECT_EQ(v.Get_Bits_Per_Pixel(), 24);
      EXPECT_EQ(v.cell_width, 5);
      EXPECT_EQ(v.cell_height, 3);
      EXPECT_EQ(v.Num_Capas(), 2);
      EXPECT_EQ(v.opened_read_only, 1);
      EXPECT_EQ(v.datos_elevacion, 0);
      // Version 10 stores its text as UTF-8 (65001); the older ones report 1.
      EXPECT_EQ(v.file.GetCodepageFichero(), version == 10 ? 65001 : 1);
      TDibIG celda;
      // The bottom right cell is the one narrowed on both sides, 3 x 1. Recorta is asked for 5 x 3
      // from (10, 6) and stops at the picture's edge in the same way.
      ASSERT_TRUE(Lee_Celda(v, 0, 2, 2, celda)) << version;
      EXPECT_TRUE(Mismas_Filas(celda, Recorta(Imagen(13, 7, 24, 1), 10, 6, 5, 3)));
    }
  }
}

TEST(VisorQuorvGPSFormat, VersionsOutsideFourToTenAreRefusedWithTheirLanguageLines) {
  struct Caso {
    int32_t version;
    char const* ingles;
  };
  for (Caso c : {Caso{3, "Unsupported raster file version: 3"}, Caso{11, "This file was made by a newer version of the program."},
                 Caso{-2, "Unsupported raster file version: -2"}}) {
    TRmapFichero f = Fichero();
    f.version = c.version;
    std::string ruta = Escribe(f, "vx.rmap");
    TVisorQuorvGPSFormat v;
    DString error;
    EXPECT_FALSE(Abre(v, ruta, error));
    EXPECT_EQ(error, c.ingles);
  }
  // The lines of the loaded language stand instead of the built-in texts.
  quorv_test::IdiomaGlobal guarda;
  TIdiomaDefGPS& def = TIdiomaDefGPS::Global();
  for (int s = 0; s < TIdiomaDefGPS::kNumSecciones; ++s)
    if (s >= def.Numero_Secciones()) def.Registra_Seccion(def.Seccion_Letra(static_cast<char>('A' + s)));
  // Index 253 needs 254 lines. The section is only made longer, never shorter, so a language
  // already loaded keeps its lines.
  if (def.DivizADI.Count() < 254) def.DivizADI.Ajusta_Lineas(254);
  def.DivizADI.Modifica_Linea(253, "Version de fichero no soportada: ");
  def.DivizADI.Modifica_Linea(49, "Fichero de una version posterior");
  for (Caso c : {Caso{3, "Version de fichero no soportada: 3"}, Caso{11, "Fichero de una version posterior"}}) {
    TRmapFichero f = Fichero();
    f.version = c.version;
    TVisorQuorvGPSFormat v;
    DString error;
    EXPECT_FALSE(Abre(v, Escribe(f, "vl.rmap"), error));
    EXPECT_EQ(error, c.ingles);
  }
}

TEST(VisorQuorvGPSFormat, OpenFailuresSayWhy) {
  std::vector<uint8_t> bueno;
  std::string e;
  ASSERT_TRUE(Write_Rmap(Fichero(), bueno, e));
  struct Caso {
    std::string bytes;
    char const* texto;
  };
  // Longer than the signature on purpose: the message quotes its first 19 bytes only and shows the
  // two control characters as question marks.
  std::string firma_mala = "QuorvGPS\x01\nRasterImagX" + std::string(40, 'a');
  std::vector<Caso> casos = {
      {firma_mala, "Wrong File Header, the file is corrupted. QuorvGPS??RasterIma"},
      {"Quorv", "Wrong File Header, the file is corrupted. Quorv"},
      {std::string(), "Wrong File Header, the file is corrupted. "},
      // Cut inside the header, the palette count and the layer table.
      {std::string(bueno.begin(), bueno.begin() + 30), "Wrong File Header, the file is corrupted. (the header is cut short)"},
      {std::string(bueno.begin(), bueno.begin() + 70), "Wrong File Header, the file is corrupted. (layer table)"},
  };
  for (Caso const& c : casos) {
    ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("mal.rmap"), c.bytes));
    TVisorQuorvGPSFormat v;
    DString error;
    EXPECT_FALSE(Abre(v, Ruta("mal.rmap"), error));
    EXPECT_EQ(error, c.texto);
  }
  // Counts and sizes that the file cannot hold.
  struct Campo {
    void (*cambia)(TRmapFichero&);
    char const* texto;
  };
  for (Campo c : std::vector<Campo>{
           {[](TRmapFichero& f) { f.bpp = 12; }, "(bits per pixel)"},
           {[](TRmapFichero& f) { f.width = 0; }, "(image size)"},
           {[](TRmapFichero& f) { f.height = 0; }, "(image size)"},
           {[](TRmapFichero& f) { f.cell_width = 0; }, "(cell size)"},
           {[](TRmapFichero& f) { f.cell_height = -4; }, "(cell size)"},
       }) {
    TRmapFichero f = Fichero();
    c.cambia(f);
    TVisorQuorvGPSFormat v;
    DString error;
    EXPECT_FALSE(Abre(v, Escribe(f, "campo.rmap"), error));
    EXPECT_EQ(std::string(error.c_str()), std::string("Wrong File Header, the file is corrupted. ") + c.texto);
  }
  // A palette count past the end and a layer offset past the end.
  std::vector<uint8_t> b = bueno;
  // The palette count stands at byte 63: 19 bytes of signature, nine fields of 4 bytes and 8 bytes
  // more. A change in the header's layout moves this and the offsets built on it.
  size_t pos_paleta = 19 + 4 * 9 + 8;
  // The two low bytes of the count make 32767 entries, far more than this short file can hold.
  b[pos_paleta] = 0xFF;
  b[pos_paleta + 1] = 0x7F;
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("p.rmap"), std::string(b.begin(), b.end())));
  TVisorQuorvGPSFormat v1;
  DString error;
  EXPECT_FALSE(Abre(v1, Ruta("p.rmap"), error));
  EXPECT_EQ(error, "Wrong File Header, the file is corrupted. (palette)");
  b = bueno;
  // After the palette count and the layer count, 4 bytes each, comes the first layer's offset of 8
  // bytes. Its highest byte is set, which gives a huge but still positive position. The copy is
  // taken anew first, so the palette count is whole again.
  b[pos_paleta + 4 + 4 + 7] = 0x7F;
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("l.rmap"), std::string(b.begin(), b.end())));
  TVisorQuorvGPSFormat v2;
  EXPECT_FALSE(Abre(v2, Ruta("l.rmap"), error));
  EXPECT_EQ(error, "Wrong File Header, the file is corrupted. (a layer lies past the end of the file)");

  TVisorQuorvGPSFormat v3;
  EXPECT_FALSE(Abre(v3, Ruta("missing.rmap"), error));
  EXPECT_EQ(std::string(error.c_str()), "File Not Found: " + std::string(quorv_test::Nombre(Ruta("missing.rmap")).c_str()));
  // A folder in place of the file opens as nothing readable.
  std::string carpeta = quorv_test::NewTempSubdir("carpeta.rmap");
  TVisorQuorvGPSFormat v5;
  EXPECT_FALSE(Abre(v5, carpeta, error));
  // Only the presence of a message is checked, since its text is not fixed for a folder.
  EXPECT_FALSE(error.IsEmpty());
  // A second opening of an open viewer.
  std::string ruta = Escribe(Fichero(), "dos.rmap");
  TVisorQuorvGPSFormat v4;
  ASSERT_TRUE(Abre(v4, ruta, error));
  EXPECT_FALSE(Abre(v4, ruta, error));
  EXPECT_EQ(error, "File already opened!");
}

TEST(VisorQuorvGPSFormat, CloseThenOpenAgain) {
  TRmapFichero f = Fichero(8);
  std::string ruta = Escribe(f, "otra.rmap");
  TVisorQuorvGPSFormat v;
  DString error;
  ASSERT_TRUE(Abre(v, ruta, error));
  int n = 0;
  // Returns a new array that the caller must delete[] and sets `n` to its length. For an 8-bit
  // picture that is one entry per palette colour.
  int32_t* tabla = v.Get_Value_Table(n);
  ASSERT_EQ(n, 256);
  EXPECT_EQ(static_cast<uint32_t>(tabla[7]), f.paleta[7]);
  delete[] tabla;
  v.Close();
  EXPECT_EQ(v.Num_Capas(), 0);
  EXPECT_EQ(v.palette_count, 0);
  // A closed viewer has no table: the result is null and `n` is set back to 0, so no old length
  // survives.
  EXPECT_EQ(v.Get_Value_Table(n), nullptr);
  EXPECT_EQ(n, 0);
  TDibIG nada;
  TParamsSubTDib params;
  params.dib = &nada;
  TRectIG origen(0, 0, 5, 3);
  EXPECT_FALSE(v.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 5, 3), params));
  ASSERT_TRUE(Abre(v, ruta, error)) << error.c_str();
  TDibIG celda;
  ASSERT_TRUE(Lee_Celda(v, 1, 0, 0, celda));
  EXPECT_EQ(celda.Width(), 5);
}

TEST(VisorQuorvGPSFormat, ExtraTextIsReadInItsVersionsCodePage) {
  // "Ñandú ±" in UTF-8 and in Windows-1252.
  std::string const utf8 = "\xC3\x91" "and\xC3\xBA \xC2\xB1";
  std::string const ansi = "\xD1" "and\xFA \xB1";
  struct Caso {
    int32_t version;
    std::string guardado;
  };
  for (Caso c : {Caso{10, utf8}, Caso{9, ansi}, Caso{4, ansi}}) {
    TRmapFichero f = Fichero(24, c.version);
    f.con_extra = true;
    f.extra = c.guardado;
    std::string ruta = Escribe(f, "extra.rmap");
    for (int cp : {65001, 1252}) {
      // Two code pages meet here: the file's version decides how the stored bytes are read, and
      // the engine's page decides how the text comes back. With 65001, the byte D1 of a version 9
      // file must return as C3 91.
      quorv_test::DefaultCodepage motor(cp);
      TVisorQuorvGPSFormat v;
      DString error;
      ASSERT_TRUE(Abre(v, ruta, error));
      DString texto;
      ASSERT_TRUE(v.Read_Extra_Data(texto, error)) << error.c_str();
      EXPECT_EQ(std::string(texto.c_str()), cp == 65001 ? utf8 : ansi) << c.version << " " << cp;
    }
  }
}

TEST(VisorQuorvGPSFormat, ExtraSectionErrors) {
  TVisorQuorvGPSFormat v;
  DString error, texto;
  ASSERT_TRUE(Abre(v, Escribe(Fichero(), "sin.rmap"), error));
  EXPECT_FALSE(v.Read_Extra_Data(texto, error));
  EXPECT_EQ(error, "This image has no exta data section");
  TRmapFichero f = Fichero();
  f.con_extra = true;
  f.extra = "hello";
  // Type 1 is the one that can be read, as the next case shows by going back to it.
  f.tipo_extra = 2;
  TVisorQuorvGPSFormat v2;
  ASSERT_TRUE(Abre(v2, Escribe(f, "tipo.rmap"), error));
  EXPECT_FALSE(v2.Read_Extra_Data(texto, error));
  EXPECT_EQ(error, "Error in the extra data section");
  // A length past the end of the file.
  f.tipo_extra = 1;
  std::vector<uint8_t> b;
  std::string e;
  ASSERT_TRUE(Write_Rmap(f, b, e));
  // The five letters of "hello" end the file and their length stands right before them. Raising
  // one of the length's higher bytes makes it point far past the end.
  b[b.size() - 5 - 3] = 0x40;
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("larga.rmap"), std::string(b.begin(), b.end())));
  TVisorQuorvGPSFormat v3;
  // The opening still succeeds, because the extra section is checked only when it is read.
  ASSERT_TRUE(Abre(v3, Ruta("larga.rmap"), error));
  EXPECT_FALSE(v3.Read_Extra_Data(texto, error));
  EXPECT_EQ(error, "Error in the extra data section");
}

TEST(VisorQuorvGPSFormat, AbsentSlotsMakeNoLayerAndLaterLayersKeepTheirLevel) {
  TRmapOpciones o;
  o.cell_width = o.cell_height = 4;
  o.niveles = 4;
  // Four slots are written and two of them stay empty, so the list holds level 0 and level 3. A
  // position in the list and a level number are then different things.
  o.ausentes = {1, 2};
  TRmapImagen im = Imagen(16, 16, 24, 5);
  TVisorQuorvGPSFormat v;
  Abre_Construido(v, im, o, "huecos.rmap");
  ASSERT_EQ(v.Num_Capas(), 2);
  EXPECT_EQ(v.Capa(1)->level_index, 3.0f);
  EXPECT_EQ(v.Capa(1)->scale, 8.0f);
  // Level 1 (a ratio of 2) stands at list position 1: the layer of level 3, a 2 x 2 image in one cell.
  // Its grid is its own: the source's corner at (12, 12) is that layer's pixel (1.5, 1.5), cell 0.
  TDibIG destino;
  TParamsSubTDib params;
  params.dib = &destino;
  TRectIG origen(12, 12, 16, 16);
  ASSERT_TRUE(v.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 2, 2), params));
  // Three halvings take 16 pixels to 8, 4 and 2. The whole layer is one cell, and that cell is
  // what the target bitmap receives.
  TRmapImagen n3 = Reduce_Half(Reduce_Half(Reduce_Half(im)));
  EXPECT_TRUE(Mismas_Filas(destino, n3));
}

TEST(VisorQuorvGPSFormat, VersionFourElevationRowsComeTopFirst) {
  TRmapImagen im = Imagen(10, 6, 16, 9, true);
  for (int32_t version : {4, 5}) {
    TRmapOpciones o;
    o.version = version;
    o.qdem = true;
    o.codificacion = 9;
    o.cell_width = 4;
    o.cell_height = 4;
    o.niveles = 1;
    TRmapFichero f;
    std::string e;
    ASSERT_TRUE(Build_Rmap(im, o, f, e)) << e;
    // Version 4 stores the height as positive 6 and version 5 as -6, but both must come out of the
    // viewer as -6 with their rows top first.
    EXPECT_EQ(f.height, version == 4 ? 6 : -6);
    TVisorQuorvGPSFormat v;
    DString error;
    ASSERT_TRUE(Abre(v, Escribe(f, "alt.qdem"), error));
    EXPECT_EQ(v.height, -6);
    EXPECT_EQ(v.top_down_elevation, version == 4 ? 1 : 0);
    EXPECT_EQ(v.datos_elevacion, 1);
    TDibIG celda;
    ASSERT_TRUE(Lee_Celda(v, 0, 2, 1, celda));
    EXPECT_EQ(v.Capa(0)->height, -6);
    EXPECT_EQ(celda.Height(), -2);
    EXPECT_TRUE(Mismas_Filas(celda, Recorta(im, 8, 4, 4, 4)));
  }
  // The same file named as a picture keeps its height: the rule is the elevation files'.
  TRmapOpciones o;
  o.version = 4;
  o.qdem = true;
  o.codificacion = 2;
  TRmapFichero f;
  std::string e;
  ASSERT_TRUE(Build_Rmap(im, o, f, e));
  TVisorQuorvGPSFormat v;
  DString error;
  // The extension in the name decides here: the same data opened as .rmap keeps its positive
  // height.
  ASSERT_TRUE(Abre(v, Escribe(f, "alt4.rmap"), error));
  EXPECT_EQ(v.height, 6);
  EXPECT_EQ(v.top_down_elevation, 0);
}

// A one-cell file of a 1 x 1 (or 2 x 1) picture whose packed bytes are padded to a size.
TRmapFichero Celda_Rellena(int32_t w, int64_t tam, int32_t codificacion = 2) {
  TRmapOpciones o;
  o.niveles = 1;
  TRmapFichero f;
  std::string e;
  EXPECT_TRUE(Build_Rmap(Imagen(w, 1, 24, 3), o, f, e));
  TRmapCelda& c = f.capas[0].celdas[0];
  c.codificacion = codificacion;
  // Zeros are added behind the packed stream. The size must not be below the stream's own length,
  // or the data would be cut and not padded.
  c.datos.resize(static_cast<size_t>(tam), 0);
  return f;
}

TEST(VisorQuorvGPSFormat, PackedSizeRuleOfEncodingTwo) {
  struct Caso {
    int32_t w;
    int64_t tam;
    bool lee;
  };
  // 300 bytes per pixel at most; zlib ignores what follows its stream.
  for (Caso c : {Caso{1, 300, true}, Caso{1, 301, false}, Caso{2, 600, true}, Caso{2, 601, false}, Caso{1, 100, true}}) {
    TVisorQuorvGPSFormat v;
    DString error;
    // An oversized cell does not stop the opening; the rule is applied when the cell is read.
    ASSERT_TRUE(Abre(v, Escribe(Celda_Rellena(c.w, c.tam), "p.rmap"), error));
    TDibIG celda;
    EXPECT_EQ(Lee_Celda(v, 0, 0, 0, celda), c.lee) << c.w << " " << c.tam;
  }
}

TEST(VisorQuorvGPSFormat, DamagedCellRecordsFailTheCell) {
  struct Caso {
    char const* que;
    void (*cambia)(TRmapCelda&);
  };
  // Each case spoils one record and must fail for that reason alone. The grid cell is 5 x 3, so a
  // width of 14 or a height of -4 does not fit, and a size of INT32_MAX on both sides gives an
  // area that no 32-bit number holds.
  for (Caso c : std::vector<Caso>{
           {"wider than the cell", [](TRmapCelda& r) { r.w = 14; }},
           {"no width", [](TRmapCelda& r) { r.w = 0; }},
           {"a size whose area overflows", [](TRmapCelda& r) { r.w = INT32_MAX, r.h = -INT32_MAX; }},
           {"higher than the cell", [](TRmapCelda& r) { r.h = -4; }},
           {"no height", [](TRmapCelda& r) { r.h = 0; }},
           {"packed size past the end", [](TRmapCelda& r) { r.tam_declarado = 5000; }},
           {"negative packed size", [](TRmapCelda& r) { r.tam_declarado = -7 & 0xFFFFFFFF; }},
           {"a damaged stream", [](TRmapCelda& r) { r.datos[r.datos.size() / 2] ^= 0x5A; }},
           {"a stream one row short", [](TRmapCelda& r) { r.h = -2; }},
           {"an empty cell", [](TRmapCelda& r) { r.codificacion = 8; }},
           {"an unknown encoding", [](TRmapCelda& r) { r.codificacion = 5; }},
           {"a DEM9 grid in a picture", [](TRmapCelda& r) { r.codificacion = 9; }},
       }) {
    // Built afresh for each case, so that no damage adds to the one before.
    TRmapFichero f = Fichero();
    // A full cell (5 x 3) of layer 0.
    c.cambia(f.capas[0].celdas[0]);
    TVisorQuorvGPSFormat v;
    DString error;
    ASSERT_TRUE(Abre(v, Escribe(f, "celda.rmap"), error));
    TDibIG celda;
    EXPECT_FALSE(Lee_Celda(v, 0, 0, 0, celda)) << c.que;
    // The neighbour must still decode: the damage stays with its own cell.
    EXPECT_TRUE(Lee_Celda(v, 0, 1, 0, celda)) << c.que;
    // Making a cell object reads nothing, so it starts out as not loaded.
    TCeldaRaster nada(&v, v.Capa(0), 0, 0);
    EXPECT_FALSE(nada.Is_Loaded());
  }
  // A cell outside the grid, a table entry past the end and a layer header that does not fit.
  TRmapFichero f = Fichero();
  std::vector<uint8_t> b;
  std::string e;
  ASSERT_TRUE(Write_Rmap(f, b, e));
  TVisorQuorvGPSFormat v;
  DString error;
  ASSERT_TRUE(Abre(v, Escribe(f, "grid.rmap"), error));
  TDibIG celda;
  // The grid is 3 x 3 with indices 0 to 2, so 3 is the first index outside on either axis.
  EXPECT_FALSE(Lee_Celda(v, 0, 3, 0, celda));
  EXPECT_FALSE(Lee_Celda(v, 0, 0, 3, celda));
  EXPECT_FALSE(Lee_Celda(v, 0, -1, 0, celda));
  int64_t capa0 = 0;
  // Byte 71, where the layer table starts: the palette count at 63 and the layer count follow each
  // other, and a 24-bit picture puts no palette between them.
  size_t tabla = 19 + 4 * 9 + 8 + 4 + 4;
  // Copied byte by byte because the offset stands at an odd address, where reading it through an
  // int64_t pointer would not be valid.
  std::memcpy(&capa0, b.data() + tabla, 8);
  std::vector<uint8_t> c = b;
  // The layer's cell offsets begin 16 bytes into the layer, 8 bytes each. Setting the top byte of
  // the first sends only cell (0, 0) past the end of the file.
  c[static_cast<size_t>(capa0) + 16 + 7] = 0x10;
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("t.rmap"), std::string(c.begin(), c.end())));
  TVisorQuorvGPSFormat v2;
  ASSERT_TRUE(Abre(v2, Ruta("t.rmap"), error));
  EXPECT_FALSE(Lee_Celda(v2, 0, 0, 0, celda));
  EXPECT_TRUE(Lee_Celda(v2, 0, 1, 0, celda));
  c = b;
  c[static_cast<size_t>(capa0) + 8] = 0xFF;
  c[static_cast<size_t>(capa0) + 9] = 0xFF;
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("h.rmap"), std::string(c.begin(), c.end())));
  TVisorQuorvGPSFormat v3;
  // The opening passes although the header of layer 0 is damaged. The failure appears when a cell
  // of that layer is read, and again when its header is loaded directly.
  ASSERT_TRUE(Abre(v3, Ruta("h.rmap"), error));
  EXPECT_FALSE(Lee_Celda(v3, 0, 0, 0, celda));
  EXPECT_FALSE(v3.Capa(0)->Load_Layer_Header());
  // Layer 1 has a header of its own and is not touched by the damage to layer 0.
  EXPECT_TRUE(Lee_Celda(v3, 1, 0, 0, celda));
}

TEST(VisorQuorvGPSFormat, CellsOfEveryDepthDecodeToWhatWasWritten) {
  for (int32_t bpp : {1, 2, 4, 8, 16, 24, 32}) {
    for (bool bottom_up : {false, true}) {
      TRmapImagen im = Imagen(13, 7, bpp, 20 + static_cast<uint32_t>(bpp));
      TRmapOpciones o;
      o.cell_width = 5;
      o.cell_height = 3;
      o.niveles = 2;
      o.bottom_up = bottom_up;
      TVisorQuorvGPSFormat v;
      Abre_Construido(v, im, o, "d.rmap");
      EXPECT_EQ(v.height, bottom_up ? 7 : -7);
      TRmapImagen n1 = Reduce_Half(im);
      for (int32_t capa = 0; capa < 2; ++capa) {
        TRmapImagen const& fuente = capa == 0 ? im : n1;
        // Runs as long as a cell's first row lies inside the layer, so the cut-off cells at the
        // edge are covered too: rows 0, 3 and 6 for a height of 7.
        for (int32_t r = 0; r * 3 < fuente.height; ++r) {
          for (int32_t c = 0; c * 5 < fuente.width; ++c) {
            TDibIG celda;
            ASSERT_TRUE(Lee_Celda(v, capa, c, r, celda)) << bpp;
            TRmapImagen esperada = Recorta(fuente, 5 * c, 3 * r, 5, 3);
            EXPECT_EQ(celda.Height() > 0, bottom_up);
            // A bottom-up cell keeps its last row first, while the cut from the picture is top
            // first. The expected rows are therefore turned over: in a cell of three rows, row 0
            // is compared with row 2 of the cut.
            if (bottom_up) {
              TRmapImagen volteada = esperada;
              for (int32_t y = 0; y < esperada.height; ++y)
                std::memcpy(volteada.Fila(y), esperada.Fila(esperada.height - 1 - y),
                            static_cast<size_t>(TRmapImagen::RowBytes(esperada.width, bpp)));
              esperada = volteada;
            }
            EXPECT_TRUE(Mismas_Filas(celda, esperada)) << bpp << " layer " << capa << " cell " << c << "," << r;
            // Up to 8 bits each cell image brings the palette, 2 to the power of the depth
            // entries: 2 for 1 bit, 256 for 8. Checking the last entry shows that the palette
            // arrived in full length.
            if (bpp <= 8) {
              int n = 0;
              uint32_t* p = celda.GetPalete(n);
              ASSERT_EQ(n, 1 << bpp);
              EXPECT_EQ(p[n - 1], im.paleta[static_cast<size_t>(n - 1)]);
              // GetPalete returns an array that belongs to the caller.
              delete[] p;
            }
          }
        }
      }
    }
  }
}

TEST(VisorQuorvGPSFormat, LevelChoiceAndTheServedCell) {
  TRmapOpciones o;
  o.cell_width = o.cell_height = 64;
  o.niveles = 3;
  TRmapImagen im = Imagen(300, 200, 24, 8);
  TVisorQuorvGPSFormat v;
  Abre_Construido(v, im, o, "nivel.rmap");
  EXPECT_FALSE(v.Fits_In_Memory());
  struct Caso {
    int ancho_origen;
    int ancho_destino;
    int nivel;
  };
  // A ratio of 1.4 stays on layer 0 while 1.7 already moves to layer 1, so the change comes before
  // a full halving. For 3000 to 10 the answer is 3, one past the last of the three layers, so the
  // caller has to bring it back into range.
  for (Caso c : {Caso{140, 100, 0}, Caso{170, 100, 1}, Caso{100, 100, 0}, Caso{200, 100, 1}, Caso{400, 100, 2},
                 Caso{3000, 10, 3}}) {
    TParamsSubTDib params;
    TRectIG origen(0, 0, c.ancho_origen - 1, 10);
    EXPECT_EQ(v.Nivel_Para(origen, TRectIG(0, 0, c.ancho_destino, 10), params), c.nivel) << c.ancho_origen;
  }
  // The cell that holds the corner at the chosen layer, whole, at its own size.
  TDibIG destino;
  TParamsSubTDib params;
  params.dib = &destino;
  TRectIG origen(130, 70, 300, 140);
  // The ratio of about 1.7 picks layer 1. The corner (130, 70) is (65, 35) there, which lies in
  // column 1, row 0, so the cut starts at (64, 0). The 100 x 50 target affects only the choice of
  // layer and not the size of the result.
  ASSERT_TRUE(v.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 100, 50), params));
  EXPECT_TRUE(Mismas_Filas(destino, Recorta(Reduce_Half(im), 64, 0, 64, 64)));
  // Past the last layer the last one serves; a target under one pixel, no bitmap, a corner outside the
  // grid all fail.
  TRectIG lejos(0, 0, 299, 199);
  ASSERT_TRUE(v.Generate_Sub_Bitmap(lejos, TRectIG(0, 0, 2, 2), params));
  EXPECT_TRUE(Mismas_Filas(destino, Recorta(Reduce_Half(Reduce_Half(im)), 0, 0, 64, 64)));
  EXPECT_FALSE(v.Generate_Sub_Bitmap(origen, TRectIG(5, 0, 5, 10), params));
  // Row 700 lies far below a picture of 200 lines, so no cell of the layer holds the corner.
  TRectIG fuera(299, 700, 300, 701);
  EXPECT_FALSE(v.Generate_Sub_Bitmap(fuera, TRectIG(0, 0, 1, 1), params));
  TParamsSubTDib sin;
  EXPECT_FALSE(v.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 100, 50), sin));
}

TEST(VisorQuorvGPSFormat, FitsInMemoryOnlyAsOneCell) {
  struct Caso {
    int32_t w, h, celda;
    bool cabe;
  };
  // What counts is the number of cells and not the size: 40 x 30 takes two cells of 32 across, but
  // a single one of 64.
  for (Caso c : {Caso{40, 30, 0, true}, Caso{40, 30, 32, false}, Caso{40, 30, 64, true}}) {
    TRmapOpciones o;
    o.cell_width = o.cell_height = c.celda;
    o.niveles = 1;
    TVisorQuorvGPSFormat v;
    Abre_Construido(v, Imagen(c.w, c.h, 16, 2), o, "cabe.rmap");
    EXPECT_EQ(v.Fits_In_Memory(), c.cabe) << c.celda;
  }
}

// Logs every line of the common log into a file of the test.
class LogComun {
 public:
  // The log is built from the path, so `ruta_` has to stay declared before `registro_`. The log in
  // use until now is remembered before this one takes its place.
  LogComun() : ruta_(Ruta("comun.log")), registro_(ruta_.c_str(), true, true, true, true), anterior_(TRegistra::Comun()) {
    TRegistra::Set_Comun(&registro_);
    registro_.Start();
  }
  // The former log goes back before `registro_` is destroyed, so the common pointer never refers
  // to a dead object.
  ~LogComun() { TRegistra::Set_Comun(anterior_); }
  int Lineas(char const* texto) const {
    std::string t = quorv_test::ReadFileBytes(ruta_);
    int n = 0;
    // Counts places where the text occurs, so a line that held it twice would count as two.
    for (size_t p = t.find(texto); p != std::string::npos; p = t.find(texto, p + 1)) ++n;
    return n;
  }

 private:
  std::string ruta_;
  TRegistra registro_;
  TRegistra* anterior_;
};

TEST(VisorQuorvGPSFormat, ImagesThatCannotBeMadeAreLoggedTenTimesARun) {
  // A 1-bit picture with a palette of 4 entries: no cell image can take it.
  TRmapFichero f = Fichero(1);
  // One bit per pixel can address two colours, so four entries do not match the depth. The file
  // itself still opens.
  f.paleta.resize(4);
  TVisorQuorvGPSFormat v;
  DString error;
  ASSERT_TRUE(Abre(v, Escribe(f, "pal.rmap"), error));
  LogComun log;
  // The count belongs to the whole run and not to one viewer. Other tests may have used up some of
  // the ten lines, so only the rest can appear in this log.
  int32_t antes = TCeldaRaster::Lineas_Error_Crea();
  // Twelve failures go past the limit of ten whatever the count was before.
  for (int i = 0; i < 12; ++i) {
    TDibIG celda;
    EXPECT_FALSE(Lee_Celda(v, 0, i % 3, 0, celda));
  }
  EXPECT_EQ(TCeldaRaster::Lineas_Error_Crea(), 10);
  EXPECT_EQ(log.Lineas("ErrorCreandoBMP en RMAP"), 10 - antes);
}

TEST(VisorQuorvGPSFormat, JpegCellsThatDoNotDecodeFailCleanly) {
  TRmapFichero f = Fichero();
  TRmapCelda& c = f.capas[0].celdas[0];
  // Encoding 7 is read as JPEG; the record's width and height stay as they were, so only the data
  // can make the cell fail.
  c.codificacion = 7;
  c.datos = {0xFF, 0xD8, 0xFF, 0xD9};
  TVisorQuorvGPSFormat v;
  DString error;
  ASSERT_TRUE(Abre(v, Escribe(f, "jpeg.rmap"), error));
  TDibIG celda;
  // A JPEG with no image: the loader refuses it and the next cell still reads.
  EXPECT_FALSE(Lee_Celda(v, 0, 0, 0, celda));
  EXPECT_TRUE(Lee_Celda(v, 0, 1, 0, celda));
}

// ---- The zoom ratio ----

TEST(VisorQuorvGPSFormat, AdjustZoomRatio) {
  TVisorQuorvGPSFormat v;
  TParamsSubTDib params;
  EXPECT_FLOAT_EQ(v.Adjust_Zoom_Ratio(3.5f, params), 3.5f);
  // In mode 2 the ratio passed in is replaced by the scale times a quality factor. Without a
  // setting the factor is 2, so 1.25 gives 2.5; with the setting at 3 it gives 3.75.
  params.modo_dibujo = 2;
  params.escala = 1.25f;
  EXPECT_FLOAT_EQ(v.Adjust_Zoom_Ratio(3.5f, params), 2.5f);
  TfloatConfig calidad(3.0f);
  Bind_Raster_Quality_Setting(&calidad);
  EXPECT_FLOAT_EQ(v.Adjust_Zoom_Ratio(3.5f, params), 3.75f);
  // The setting is bound by address and `calidad` is local, so it must be unbound before the test
  // ends. Without one the getter answers -1.
  Bind_Raster_Quality_Setting(nullptr);
  EXPECT_FLOAT_EQ(Raster_Quality_3D_Setting(), -1.0f);

  // 2D: the projection maps ground to screen; 10 pixels at the centre are 10 / 4 ground units.
  params.modo_dibujo = 0;
  IDC dc;
  dc.view_width = 200;
  dc.view_height = 100;
  // Scales by 4, flips y and shifts the origin. Ten screen pixels are then 2.5 ground units, and a
  // fifth of that is the 0.5 expected below. Until the context is set, the ratio stays as it was
  // passed.
  double proyeccion[9] = {4, 0, 30, 0, -4, 80, 0, 0, 1};
  params.proyeccion = proyeccion;
  EXPECT_FLOAT_EQ(v.Adjust_Zoom_Ratio(3.5f, params), 3.5f);
  params.dc = &dc;
  EXPECT_FLOAT_EQ(v.Adjust_Zoom_Ratio(3.5f, params), 0.5f);
  // The projection can only lower the ratio: 0.25 is already below 0.5 and is kept.
  EXPECT_FLOAT_EQ(v.Adjust_Zoom_Ratio(0.25f, params), 0.25f);
  // A perspective row: the third coordinate divides.
  double perspectiva[9] = {2, 0, 0, 0, 2, 0, 0, 0, 0.5};
  // Dividing by the third coordinate, 0.5, turns the factor 2 into 4 pixels per ground unit, so
  // the result is 0.5 again.
  params.proyeccion = perspectiva;
  EXPECT_FLOAT_EQ(v.Adjust_Zoom_Ratio(3.5f, params), 0.2f * 10.0f / 4.0f);
  // The second row is twice the first, so the matrix has no inverse. Screen points cannot be taken
  // back to the ground and the ratio is kept.
  double singular[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
  params.proyeccion = singular;
  EXPECT_FLOAT_EQ(v.Adjust_Zoom_Ratio(3.5f, params), 3.5f);
  // An active OpenGL driver keeps the ratio; only whether one is held matters here.
  params.proyeccion = proyeccion;
  // These bytes are no driver object; they only make the pointer non-null, and nothing may be
  // called through it.
  alignas(8) static char driver[64];
  dc.driver = reinterpret_cast<IDCDriver*>(driver);
  dc.opengl_active = true;
  EXPECT_FLOAT_EQ(v.Adjust_Zoom_Ratio(3.5f, params), 3.5f);
  // Both fields are cleared before `dc` goes out of scope, so its destruction does not meet a
  // pointer to something that is not a driver.
  dc.opengl_active = false;
  dc.driver = nullptr;
}

}  // namespace
