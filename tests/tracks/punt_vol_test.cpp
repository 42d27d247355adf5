/*
 * Checks one track point, TPuntVol, from its default values to its binary record, and the
 * TCampoPuntVol columns that take extra values out of flight-log lines. A point owns two optional
 * blocks through pointers, its attachment list and its segment data, and the segment data can own
 * a list and a rectangle in turn. Much of the code therefore looks at ownership: copying must
 * duplicate the blocks, and a refused file or a failed read must leave no new list behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/campos.h"
#include "engine/elements/contenedor.h"
#include "engine/geo/rect_coord.h"
#include "engine/tracks/punt_vol.h"
#include "tests/geo/entorno_geo.h"

namespace {

using geo_test::Punto;

class PuntVol : public geo_test::ConDatums {};

TEST_F(PuntVol, ANewPointAndNewSegmentData) {
  TPuntVol p;
  EXPECT_FALSE(p.posicion.Rellenado());
  EXPECT_EQ(p.posicion.altitud, -9999.0f);
  // All eight bits start set, so a new point carries the valid mark although its position is still
  // empty; only after Validate_Position does that mark say something about the position.
  EXPECT_EQ(p.flags, 0xFF);
  EXPECT_TRUE(p.Joined()) << "appended points form one line";
  EXPECT_EQ(p.satelites, -1);
  EXPECT_EQ(p.rumbo, 255);
  EXPECT_EQ(p.tiempo, 0.0);
  EXPECT_EQ(p.adjuntos, nullptr);
  EXPECT_EQ(p.tramo, nullptr);
  EXPECT_EQ(p.pantalla_x, -10000);
  EXPECT_EQ(p.distancia, -1.0f);
  EXPECT_EQ(p.auxiliar, -1.0f);
  EXPECT_FALSE(p.Has_Extras());

  TDatosTramoTrack t;
  EXPECT_EQ(t.color, -1);
  EXPECT_TRUE(t.nombre.IsEmpty());
  EXPECT_EQ(t.ancho, -1);
  EXPECT_EQ(t.ancho_metros, -1.0f);
  EXPECT_EQ(t.tipo_linea, -1);
  EXPECT_EQ(t.extension, nullptr);
  EXPECT_EQ(t.adjuntos, nullptr);
}

TEST_F(PuntVol, ValidatePositionClearsOnlyTheValidBit) {
  struct {
    TPuntoCoord p;
    uint8_t flags;
  } const filas[] = {{Punto(1.5, 42.5), 0xFF}, {Punto(0, 0), 0xFE}, {TPuntoCoord(), 0xFE}, {Punto(201, 10), 0xFE}};
  // Bit 1 is the valid mark: clearing it turns 0xFF into 0xFE, and the other seven bits must stay.
  // The origin is refused too, although it is a real place, because it counts as implausible.
  for (auto const& f : filas) {
    TPuntVol p;
    p.posicion = f.p;
    p.Validate_Position();
    EXPECT_EQ(p.flags, f.flags);
  }
}

// The table adds up to one rule: 'A' needs bits 1, 8 and 16 together plus one sign of an altitude,
// which is bit 2, bit 4 or a value above -100 m. So 1|8|16 with -99 gives 'A' and with -100 gives
// 'V', while 2|4|8|16 gives 'V' even at 500 m because bit 1 is missing.
TEST_F(PuntVol, FixValidityOverTheFlagBits) {
  struct {
    uint8_t flags;
    float altitud;
    char letra;
  } const filas[] = {
      {0xFF, -9999, 'A'},
      {1 | 8 | 16, -9999, 'V'},  // neither altitude bit nor an altitude
      {1 | 8 | 16, -99, 'A'},    // above -100 m
      {1 | 8 | 16, -100, 'V'},
      {1 | 2 | 8 | 16, -9999, 'A'},
      {1 | 4 | 8 | 16, -9999, 'A'},
      {2 | 4 | 8 | 16, 500, 'V'},  // position not valid
      {1 | 2 | 16, 500, 'V'},
      {1 | 2 | 8, 500, 'V'},
  };
  for (auto const& f : filas) {
    TPuntVol p;
    p.flags = f.flags;
    p.posicion.altitud = f.altitud;
    EXPECT_EQ(p.Fix_Validity(), f.letra) << int(f.flags) << " " << f.altitud;
  }
}

TEST_F(PuntVol, AssignmentCopiesAllButTheColourAndOwnsItsExtras) {
  TPuntVol a;
  a.posicion = Punto(1.5, 42.5, 800);
  a.flags = 0x3F;
  a.satelites = 7;
  a.rumbo = 45;
  a.tiempo = 1.7e9;
  a.distancia = 12.5f;
  a.auxiliar = 3.0f;
  a.color_punto = 0x123456;
  a.tramo = new TDatosTramoTrack;
  a.tramo->nombre = "tramo";
  a.tramo->extension = new TRectCoord(Punto(1, 42), Punto(2, 43));
  ASSERT_TRUE(a.Attach_File(TStringNomFitx("foto.jpg"), nullptr, false));
  auto b = std::make_unique<TPuntVol>();
  b->color_punto = 0xABCDEF;
  b->tramo = new TDatosTramoTrack;  // replaced
  *b = a;
  EXPECT_TRUE(b->posicion.Same_Position(a.posicion));
  EXPECT_EQ(b->posicion.altitud, 800.0f);
  EXPECT_EQ(b->flags, 0x3F);
  EXPECT_EQ(b->satelites, 7);
  EXPECT_EQ(b->rumbo, 45);
  EXPECT_EQ(b->tiempo, 1.7e9);
  EXPECT_EQ(b->distancia, 12.5f);
  EXPECT_EQ(b->auxiliar, 3.0f);
  EXPECT_EQ(b->color_punto, 0xABCDEFu) << "the colour is the point's own";
  ASSERT_NE(b->tramo, nullptr);
  // The addresses must differ because each point frees its own blocks; a shared one would be freed
  // twice and leave the surviving point with a dangling pointer.
  EXPECT_NE(b->tramo, a.tramo);
  EXPECT_STREQ(b->tramo->nombre.c_str(), "tramo");
  ASSERT_NE(b->tramo->extension, nullptr);
  EXPECT_NE(b->tramo->extension, a.tramo->extension);
  ASSERT_NE(b->adjuntos, nullptr);
  EXPECT_NE(b->adjuntos, a.adjuntos);
  EXPECT_EQ(b->adjuntos->ficheros.Count(), 1);
  // Deleting either leaves the other whole.
  b.reset();
  EXPECT_STREQ(a.tramo->nombre.c_str(), "tramo");
  EXPECT_EQ(a.adjuntos->ficheros.Count(), 1);
  TPuntVol c;
  c = a;
  a.Free_Extras();
  EXPECT_FALSE(a.Has_Extras());
  EXPECT_EQ(c.adjuntos->ficheros.Count(), 1);
  // A source without extras takes this point's away.
  c = TPuntVol();
  EXPECT_FALSE(c.Has_Extras());
}

TEST_F(PuntVol, AltitudeAndAttachments) {
  TPuntVol p;
  // The second argument is the fallback. -999 does not count as an altitude, so 12 is stored and
  // the answer is false; -998.5 is just above it and is kept.
  EXPECT_FALSE(p.Set_Altitude(-999.0f, 12.0f));
  EXPECT_EQ(p.posicion.altitud, 12.0f);
  EXPECT_TRUE(p.Set_Altitude(-998.5f, 12.0f));
  EXPECT_EQ(p.posicion.altitud, -998.5f);

  // On the segment without segment data: nothing.
  EXPECT_FALSE(p.Attach_File(TStringNomFitx("a.wav"), nullptr, true));
  EXPECT_EQ(p.adjuntos, nullptr);
  p.tramo = new TDatosTramoTrack;
  EXPECT_TRUE(p.Attach_File(TStringNomFitx("a.wav"), nullptr, true));
  ASSERT_NE(p.tramo->adjuntos, nullptr);
  EXPECT_EQ(p.adjuntos, nullptr);
  // A refused file takes the list made for it away again.
  EXPECT_FALSE(p.Attach_File(TStringNomFitx("a,b.wav"), nullptr, false));
  // The comma in the name gets the file refused; the point had no list before the call and must
  // have none after it.
  EXPECT_EQ(p.adjuntos, nullptr);
  EXPECT_TRUE(p.Attach_File(TStringNomFitx("b.jpg"), nullptr, false));
  EXPECT_FALSE(p.Attach_File(TStringNomFitx("c,d.jpg"), nullptr, false));
  EXPECT_EQ(p.adjuntos->ficheros.Count(), 1) << "a list that was there stays";
}

TEST_F(PuntVol, TheIconAttachment) {
  TPuntVol p;
  // Starts at 0 so that the 19 expected below can only come from the call, which answers null
  // without an icon and still sets the index.
  int32_t indice = 0;
  TStringNomFitx fitx;
  EXPECT_EQ(p.Point_Icon_Of_Attachments(indice, fitx), nullptr);
  EXPECT_EQ(indice, 19);

  ASSERT_TRUE(p.Set_Icon("flag.bmp", "a flag"));
  ASSERT_NE(p.adjuntos, nullptr);
  TFitxCont* icono = p.adjuntos->Find_File(TFitxCont::kIcono);
  ASSERT_NE(icono, nullptr);
  EXPECT_STREQ(icono->descripcion.c_str(), "a flag");
  ASSERT_TRUE(p.Set_Icon("other.bmp", "b"));
  EXPECT_EQ(p.adjuntos->ficheros.Count(), 1) << "one icon per point";
  // The list goes with its last file.
  ASSERT_TRUE(p.Set_Icon("", ""));
  EXPECT_EQ(p.adjuntos, nullptr);
  // Other files stay when the icon goes.
  ASSERT_TRUE(p.Attach_File(TStringNomFitx("x.wav"), nullptr, false));
  ASSERT_TRUE(p.Set_Icon("flag.bmp", ""));
  // Null removes the icon just as an empty name does, and the sound file keeps the list alive.
  ASSERT_TRUE(p.Set_Icon(nullptr, nullptr));
  ASSERT_NE(p.adjuntos, nullptr);
  EXPECT_EQ(p.adjuntos->ficheros.Count(), 1);
  EXPECT_EQ(p.adjuntos->Find_File(TFitxCont::kIcono), nullptr);
}

TEST_F(PuntVol, IconSymbolBesideTheProgram) {
  TPuntVol p;
  ASSERT_TRUE(p.Set_Icon_Symbol("1", "edge", "garmin_edge.zip"));
  TFitxCont* icono = p.adjuntos->Find_File(TFitxCont::kIcono);
  ASSERT_NE(icono, nullptr);
  DString esperado = TStringNomFitx::Ret_Path_Exe();
  // The program's folder may come with or without a closing backslash, or empty. An empty one gets
  // no backslash, since the path would then start at the root of the drive instead of staying
  // relative.
  if (esperado.strlen() > 0 && esperado[esperado.strlen() - 1] != '\\') esperado += "\\";
  esperado += "symbols\\garmin_edge.zip\\1.bmp";
  EXPECT_STREQ(icono->nom.c_str(), esperado.c_str());

  // Both names become parts of a path, so each must be a single component: ..\x would climb out of
  // its folder and c:x names a drive. A refusal leaves the point without a list.
  char const* const malos[][2] = {{"..\\x", ""}, {"a/b", ""}, {"1", "..\\.."}, {"1", "a\\b"}, {"", "x"}, {"c:x", ""}};
  for (auto const& m : malos) {
    TPuntVol q;
    EXPECT_FALSE(q.Set_Icon_Symbol(m[0], "t", m[1])) << m[0] << " in " << m[1];
    EXPECT_EQ(q.adjuntos, nullptr);
  }
}

TEST_F(PuntVol, MemorySizeFormulas) {
  TPuntVol p;
  EXPECT_EQ(p.Memory_Size(), 64);
  p.tramo = new TDatosTramoTrack;
  EXPECT_EQ(p.tramo->Memory_Size(), 32);
  EXPECT_EQ(p.Memory_Size(), 64 + 32);
  p.tramo->nombre = "abcde";
  p.tramo->extension = new TRectCoord;
  EXPECT_EQ(p.tramo->Memory_Size(), 88 + 5);
  ASSERT_TRUE(p.Attach_File(TStringNomFitx("a.wav"), nullptr, true));
  int32_t const adjuntos_tramo = p.tramo->adjuntos->Memory_Size();
  EXPECT_EQ(p.tramo->Memory_Size(), 88 + 5 + adjuntos_tramo);
  ASSERT_TRUE(p.Attach_File(TStringNomFitx("b.jpg"), nullptr, false));
  // The total takes in everything the point owns: 64 for itself, its own list, and the segment
  // data, whose size of 88 plus 5 letters of name already includes the segment's list.
  EXPECT_EQ(p.Memory_Size(), 64 + p.adjuntos->Memory_Size() + 88 + 5 + adjuntos_tramo);
}

// The point record: the two angle words, altitude, time, a byte for the attachment record that follows.
std::vector<char> Registro(int32_t lon, int32_t lat, float alt, double t, uint8_t con_adjuntos) {
  // The fields lie packed at offsets 0, 8, 12 and 20, in all 8 + 4 + 8 + 1 = 21 bytes. The time
  // starts at 12, no multiple of 8, so it is copied by memcpy and not stored through a double
  // pointer.
  std::vector<char> r(21);
  int32_t const w[2] = {lon, lat};
  std::memcpy(r.data(), w, 8);
  std::memcpy(r.data() + 8, &alt, 4);
  std::memcpy(r.data() + 12, &t, 8);
  r[20] = static_cast<char>(con_adjuntos);
  return r;
}

TEST_F(PuntVol, ReadsThePointRecordOfTheBinaryStream) {
  std::vector<char> datos = Registro(123456, -654321, 815.5f, 1.7e9, 0);
  {
    TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, datos.data(), static_cast<int>(datos.size()));
    TFicheroStreamElementoGPS s(&f);
    s.tipo = TFicheroStreamElementoGPS::kBinario;
    TPuntVol p;
    ASSERT_TRUE(p.LeeStream(s));
    EXPECT_EQ(p.posicion.lon, 123456);
    EXPECT_EQ(p.posicion.lat, -654321);
    EXPECT_EQ(p.posicion.altitud, 815.5f);
    EXPECT_EQ(p.tiempo, 1.7e9);
    EXPECT_EQ(p.adjuntos, nullptr);
    // Mode 1 (text) is refused.
    TFicheroZKVdatos g(FZKV_READ | FZKV_BINARY, datos.data(), static_cast<int>(datos.size()));
    // The kind of stream keeps its default here, so the same 21 bytes that just read well are
    // refused for the mode alone.
    TFicheroStreamElementoGPS texto(&g);
    EXPECT_FALSE(TPuntVol().LeeStream(texto));
  }

  // With an attachment record, written by the attachment list itself.
  TFicheroZKVdatos w(FZKV_WRITE | FZKV_BINARY, 100);
  // The final 1 announces an attachment record, which the list writes through the same writer
  // right behind these 21 bytes.
  std::vector<char> cabeza = Registro(1, 2, 3.0f, 4.0, 1);
  w.PonTokenBin(cabeza.data(), static_cast<int>(cabeza.size()), nullptr, 0);
  TContenedor lista(nullptr);
  ASSERT_GE(lista.Add_File("foto.jpg", TFitxCont::kFoto, "vista"), 0);
  TFicheroStreamElementoGPS sw(&w);
  sw.tipo = TFicheroStreamElementoGPS::kBinario;
  sw.version = 5;
  ASSERT_TRUE(lista.GravaStream(sw));
  int largo = 0;
  char* buffer = w.Vacia_Retornando_Ptr(largo);
  std::vector<char> completo(buffer, buffer + largo);
  {
    TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, completo.data(), static_cast<int>(completo.size()));
    TFicheroStreamElementoGPS s(&f);
    s.tipo = TFicheroStreamElementoGPS::kBinario;
    s.version = 5;
    TPuntVol p;
    ASSERT_TRUE(p.LeeStream(s));
    ASSERT_NE(p.adjuntos, nullptr);
    ASSERT_EQ(p.adjuntos->ficheros.Count(), 1);
    EXPECT_STREQ(p.adjuntos->ficheros[0].descripcion.c_str(), "vista");
  }
  // Every cut of the record is refused, the attachment record's included, and leaves no list behind.
  for (size_t n = 0; n < completo.size(); ++n) {
    // At n = 21 the point's own fields are complete and their last byte promises attachments, but
    // nothing follows, so even that length must fail.
    TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, completo.data(), static_cast<int>(n));
    TFicheroStreamElementoGPS s(&f);
    s.tipo = TFicheroStreamElementoGPS::kBinario;
    s.version = 5;
    TPuntVol p;
    EXPECT_FALSE(p.LeeStream(s)) << n << " bytes";
    EXPECT_EQ(p.adjuntos, nullptr);
  }
}

// ---- Extension values of flight logs ----

TEST_F(PuntVol, ExtensionDeclarationsAndValues) {
  // "I023638FXA3940SIU": two declarations after the count.
  char const* const registro_i = "I023638FXA3940SIU";
  TCampoPuntVol fxa, siu;
  EXPECT_FALSE(fxa.Parse(registro_i + 3));
  // A false answer still fills in the columns; the code has no field, so campo stays -1. Callers
  // must go by the answer or by campo, not by the columns.
  EXPECT_EQ(fxa.campo, -1);
  EXPECT_EQ(fxa.primera, 36);
  EXPECT_EQ(fxa.ultima, 38);
  ASSERT_TRUE(siu.Parse(registro_i + 10));
  EXPECT_EQ(siu.campo, 13);
  EXPECT_EQ(siu.primera, 39);
  EXPECT_EQ(siu.ultima, 40);
  TCampoPuntVol corta;
  EXPECT_FALSE(corta.Parse("3940SI"));
  EXPECT_EQ(corta.campo, -1);

  // Columns count from 1 and both ends belong to the range. The line has 40 characters, with 012
  // in columns 36 to 38 and 09, read as 9.0, in 39 and 40.
  char const* const b = "B1101355206343N00006198WA0058700558012" "09";
  double v = -1;
  ASSERT_TRUE(siu.Value_In_Line(b, v));
  EXPECT_DOUBLE_EQ(v, 9.0);
  v = -1;
  EXPECT_FALSE(fxa.Value_In_Line(b, v)) << "FXA has no field";
  EXPECT_EQ(v, -1);

  struct Fila {
    char const* caso;
    TEnumCampo campo;
    int32_t primera, ultima;
    char const* linea;
    bool hay;
    double valor;
  };
  Fila const filas[] = {
      {"a width of 61 is no value", 13, 1, 61, "12", false, 0},
      {"a width of 60 is", 13, 1, 60, "12", true, 12},
      {"a line shorter than the first column", 13, 5, 6, "1234", false, 0},
      {"columns beyond the end are cut there", 13, 3, 8, "1234", true, 34},
      {"the last column before the first", 13, 4, 3, "123456", false, 0},
      {"columns holding no number", 13, 1, 2, "ab12", false, 0},
      // Vario (magnitude 4): IGC's m/s, then tenths.
      {"a magnitude-4 field", 10, 1, 4, "0123", true, 12.3},
  };
  // The width is last minus first plus one, so 1 to 61 is one too wide, while 1 to 60 is read and
  // cut to the two characters present. Columns 3 to 8 of 1234 leave 34 in the same way.
  for (Fila const& f : filas) {
    SCOPED_TRACE(f.caso);
    TCampoPuntVol c;
    c.campo = f.campo;
    c.primera = f.primera;
    c.ultima = f.ultima;
    double valor = -1;
    EXPECT_EQ(c.Value_In_Line(f.linea, valor), f.hay);
    if (f.hay) {
      EXPECT_NEAR(valor, f.valor, 1e-9);
    }
  }
}

TEST_F(PuntVol, RunTimeFieldDeclarationsJoinTheList) {
  TCampos lista;
  TEnumCampo const id = TCampoPuntVol::Add_To_Fields(DString("LXQV FIELD:TrkPnt:PuntVolTest,Pulse test,0"), lista);
  EXPECT_GE(id, 10000);
  EXPECT_EQ(TCampoPuntVol::Add_To_Fields(DString("LXQV FIELD;TrkPnt:PuntVolTest,Pulse test,0"), lista), id)
      << "the same key, whatever the separator, answers the same id";
  EXPECT_EQ(TCampoPuntVol::Add_To_Fields(DString("LXQV FIELD:only,two"), lista), -1);
  // Busca answers an index, not an id. The 2 for -1 shows that the repeated declaration took index
  // 1: an equal id does not merge the entries.
  EXPECT_EQ(lista.Busca(id), 0);
  EXPECT_EQ(lista.Busca(-1), 2);
}

}  // namespace
