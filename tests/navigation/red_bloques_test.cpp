// Blocks decoded from both encodings of every version, and blocks that cannot be.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <unistd.h>

#include "engine/base/error_texto.h"
#include "tests/navigation/red_prueba.h"
#include "tests/support/default_codepage.h"

using namespace red_prueba;

namespace {

// What the reader must give for a link's turn mask: the bits of the other links as described, the
// rest set; compact nodes allow every turn.
uint16_t Mascara_Esperada(TRedNodoW const& n, size_t j, bool compacto) {
  if (compacto) return 0xFFFF;
  // Each link has two bits, link k's at position 2 * k, and starts with 3 in them all. Only links
  // that exist and have 0 in the description are cleared: with link 1 at 0 the result is 0xFFFF &
  // ~(3 << 2) = 0xFFF3. Link j's own pair is skipped and stays 3 whatever the description says, as
  // do the bits past the last link.
  uint16_t m = 0xFFFF;
  for (size_t k = 0; k < n.enlaces.size(); ++k)
    if (k != j && ((n.enlaces[j].mascara >> (2 * k)) & 3) == 0) m &= static_cast<uint16_t>(~(3u << (2 * k)));
  return m;
}

// The networks go on reading blocks through the file after Read_Networks returns, so both live
// together here. `r` is declared last and so is destroyed before `f`.
struct Leida {
  TRedStream s;
  std::string ruta;
  TFicheroZKV f;
  TRedesMapa r;
};

// Returns void because gtest's ASSERT_ macros need it; a failed one leaves this function only, and
// the calling test goes on. The `true` given to Read_Networks leaves the blocks undecoded until a
// node is asked for.
void Lee(Leida& l, std::vector<TRedW> const& redes, std::string const& nombre) {
  l.s = Flujo(redes);
  l.ruta = Escribe(l.s, nombre);
  ASSERT_TRUE(Abre(l.f, l.ruta));
  DString error;
  ASSERT_TRUE(l.r.Read_Networks(l.f, true, 0, nullptr, error)) << error.c_str();
}

TEST(RedBloques, EveryVersionAndEncodingReadsBackNodeForNode) {
  for (int32_t v = 55; v <= 59; ++v)
    for (int32_t cod : {8, 1}) {
      // Version and encoding in one number: 598 is version 59 with encoding 8, 551 is version 55
      // with encoding 1.
      SCOPED_TRACE(v * 10 + cod);
      TRedW red = Red_Ejemplo(v, cod);
      Leida l;
      Lee(l, {red}, "ida.bin");
      TRedMapa& n = *l.r.primera;
      EXPECT_EQ(n.Enable_Names(true), v >= 57);
      int32_t primero = 0;
      for (size_t b = 0; b < red.bloques.size(); ++b) {
        TRedBloqueW const& bw = red.bloques[b];
        // Node numbers run through the whole network and `ultimo` is inclusive, so a block starts
        // one past the end of the one before: ends at 3, 7 and 9 give nodes 0-3, 4-7 and 8-9.
        for (int32_t i = primero; i <= bw.ultimo; ++i) {
          SCOPED_TRACE(i);
          TRedNodoW const& nw = red.nodos[static_cast<size_t>(i)];
          TVistaNodo vista;
          // Only the low 25 bits number the node. The 5 put above them must not change which node
          // is opened.
          ASSERT_TRUE(n.Open_Node(i | (5 << 25), vista));
          EXPECT_EQ(n.Find_Block(i), static_cast<int32_t>(b));
          int32_t x, y;
          ASSERT_TRUE(n.Node_Units(i, x, y));
          // The units must equal exactly what the writer stored after rounding to its grid; the
          // distance to the position first asked for is checked apart, with a tolerance.
          EXPECT_EQ(x, l.s.cuantizadas[0][static_cast<size_t>(i)][0]);
          EXPECT_EQ(y, l.s.cuantizadas[0][static_cast<size_t>(i)][1]);
          // Within one grid step of where the node was put, plus what the 20-bit multiplier's
          // truncation loses towards the block's far edge (grid size / 2^20 units).
          double paso = (bw.fino ? 0.002 / 4193791.0 : 0.002 / 16381.0) / TPuntoCoord::kGradosPorUnidad + 1 +
                        (bw.fino ? 4193792.0 : 16382.0) / 1048576.0;
          EXPECT_NEAR(x, nw.x, paso);
          EXPECT_NEAR(y, nw.y, paso);
          // Fatal, because the loop below indexes the described links by the count that was read.
          ASSERT_EQ(vista.enlaces, static_cast<int32_t>(nw.enlaces.size()));
          bool const compacto = TRedMapa::Compact(vista.registro);
          EXPECT_EQ(compacto, nw.compacto);
          for (int32_t k = 0; k < vista.enlaces; ++k) {
            TRedEnlaceW const& ew = nw.enlaces[static_cast<size_t>(k)];
            // The node's own number is passed so that a target kept as an offset from it can be
            // turned into a node number.
            EXPECT_EQ(TRedMapa::Link_Target(vista.registro, k, i), ew.destino);
            EXPECT_EQ(TRedMapa::Link_Edge_Index(vista.registro, k), ew.arista);
            EXPECT_EQ(TRedMapa::Link_Usable(vista.registro, k), ew.usable);
            EXPECT_EQ(TRedMapa::Link_Crosses(vista.registro, k), ew.cruza);
            EXPECT_EQ(TRedMapa::Turn_Mask(vista.registro, k), Mascara_Esperada(nw, static_cast<size_t>(k), compacto));
            // A link's edge index counts within its own block's table, hence the lookup in `bw`
            // and not across the network.
            TRedAristaW const& aw = bw.aristas[static_cast<size_t>(ew.arista)];
            uint8_t const* e = TRedMapa::Edge(vista.aristas, ew.arista);
            EXPECT_EQ(TRedMapa::Edge_Speed_Code(e), aw.velocidad);
            // An unusable link answers 0 even though the edge it points to keeps its speed code.
            EXPECT_EQ(TRedMapa::Link_Speed_Code(vista.registro, k, vista.aristas), ew.usable ? aw.velocidad : 0);
            EXPECT_EQ(TRedMapa::Edge_Class(e), aw.clase);
            EXPECT_EQ(TRedMapa::Edge_Road_Id(e), static_cast<int32_t>(aw.carretera));
            uint32_t m, sh;
            // Lengths are kept as a mantissa and a shift, which can drop low bits, so the edge is
            // compared with the encoded value and not with the metres described.
            TRedMapa::Encode_Length(aw.longitud, m, sh);
            EXPECT_EQ(TRedMapa::Edge_Length(e), m << sh);
            EXPECT_EQ(TRedMapa::Edge_Arterial(e), aw.arterial);
            EXPECT_EQ(TRedMapa::Edge_Toll(e), aw.peaje);
            EXPECT_EQ(TRedMapa::Edge_Attribute2(e), aw.atributo2);
            EXPECT_EQ(TRedMapa::Edge_Level(e), aw.nivel);
            EXPECT_EQ(TRedMapa::Edge_Attribute8(e), aw.atributo8);
          }
        }
        std::shared_ptr<TDataRed const> d;
        ASSERT_NE(n.Get_Node(primero, d), nullptr);
        EXPECT_EQ(d->num_valores, static_cast<int16_t>(bw.valores.size()));
        for (size_t k = 0; k < bw.valores.size(); ++k) {
          uint32_t valor;
          // `valores` is a byte offset into the decoded buffer, with four bytes to a value; memcpy
          // reads them whatever their alignment.
          std::memcpy(&valor, d->buffer.data() + d->valores + 4 * k, 4);
          EXPECT_EQ(valor, bw.valores[k]);
        }
        for (TRedNombreW const& nm : bw.nombres) {
          DString texto;
          // The description numbers a name's node from the start of its block, while Link_Name
          // wants the number in the network.
          ASSERT_TRUE(n.Link_Name(primero + nm.nodo, nm.enlace, texto));
          std::string esperado = nm.texto;
          // The reader gives byte 0xAC back as '@' here, so the expected text gets the same
          // change. The cast matters where char is signed: there the byte is -84 and would never
          // equal 0xAC.
          for (char& c : esperado)
            if (static_cast<uint8_t>(c) == 0xAC) c = '@';
          EXPECT_STREQ(texto.c_str(), esperado.c_str());
        }
        primero = bw.ultimo + 1;
      }
      DString nada;
      EXPECT_FALSE(n.Link_Name(2, 0, nada));
      // Compact nodes allow every turn; the normal node 1 forbids arriving over link 0 and leaving
      // over link 1.
      std::shared_ptr<TDataRed const> d;
      // The pointer leads into the block that `d` holds. The call for node 4 reuses `d` for
      // another block, so the checks on `r1` come before it.
      uint8_t const* r1 = n.Get_Node(1, d);
      // The answer is the raw two-bit field, not a bool: 0 forbids the turn and 3 is what an
      // unrestricted one gives.
      EXPECT_EQ(TRedMapa::Turn_Allowed(r1, 0, 1), 0);
      EXPECT_EQ(TRedMapa::Turn_Allowed(r1, 0, 2), 3);
      uint8_t const* aristas = nullptr;
      uint8_t const* r4 = n.Get_Node(4, d, &aristas);
      EXPECT_EQ(TRedMapa::Usable_Link_Count(r4, aristas), 1);
      EXPECT_EQ(TRedMapa::Find_Target_By_Road(r4, 104, 4, aristas), 5);
      EXPECT_EQ(TRedMapa::Find_Target_By_Road(r4, 999, 4, aristas), -1);
      // Without a road id the target alone decides, again by its low 25 bits. With one, the road
      // must match too: node 4 reaches 5 over road 104, so asking for 5 over 103 gives -1, while 1
      // over 103 is link 0.
      EXPECT_EQ(TRedMapa::Find_Link_To(r4, 5 | (3 << 25), 4, 2), 1);
      EXPECT_EQ(TRedMapa::Find_Link_To(r4, 5, 4, 2, 103, aristas), -1);
      EXPECT_EQ(TRedMapa::Find_Link_To(r4, 1, 4, 2, 103, aristas), 0);
    }
}

TEST(RedBloques, LengthsSpeedsAndClassNames) {
  struct Caso {
    double metros;
    uint32_t mantisa, shift;
  };
  // The length is halved until it fits 16 bits, at most three times: 70000 becomes 35000 with
  // shift 1, and 65535.9 loses its fraction. The longest exact length is 65535 * 8 = 524280; for
  // 1e6 the shift stays 3 and the mantissa keeps the low 16 bits of 125000, 59464 or 0xE848.
  for (Caso c : {Caso{65535.0 * 8, 65535, 3}, Caso{70000, 35000, 1}, Caso{65535.9, 65535, 0}, Caso{1e6, 0xE848, 3}}) {
    uint32_t m, sh;
    TRedMapa::Encode_Length(c.metros, m, sh);
    EXPECT_EQ(m, c.mantisa) << c.metros;
    EXPECT_EQ(sh, c.shift) << c.metros;
  }
  // Below version 59 a bit-packed block halves its speed codes: an odd one cannot be written, an
  // even one (90 km/h, stored as 9) reads back doubled.
  TRedW red = Red_Ejemplo(58, 8);
  red.bloques[0].aristas[0].velocidad = 19;
  TRedStream s;
  std::string error;
  EXPECT_FALSE(Write_Network_Stream({red}, s, error));
  // Only the version changes between the two calls, so the first refusal can come only from the
  // halving; version 59 stores 19 whole.
  red.version = 59;
  EXPECT_TRUE(Write_Network_Stream({red}, s, error)) << error;
  EXPECT_STREQ(TRedMapa::kNombresClase[0], "Not used in routing");
  EXPECT_STREQ(TRedMapa::kNombresClase[7], "Backroad");
}

// The file of a network with one byte range rewritten; the first block's header offset is known
// from a first reading.
struct Danyado {
  TRedStream s;
  std::string ruta;
  int64_t cabeceras = 0;
  // A copy of the intact file for the test to alter; nothing reaches the disk until the test
  // writes it back.
  std::string bytes;
};

void Prepara(Danyado& d, TRedW const& red) {
  d.s = Flujo({red});
  d.ruta = Escribe(d.s, "danyado.bin");
  TFicheroZKV f;
  ASSERT_TRUE(Abre(f, d.ruta));
  TRedesMapa r;
  DString error;
  ASSERT_TRUE(r.Read_Networks(f, true, 0, nullptr, error)) << error.c_str();
  d.cabeceras = r.primera->pos_cabeceras;
  d.bytes = quorv_test::ReadFileBytes(d.ruta);
}

// Reads a 64-bit field in the machine's byte order. There is no range check: `pos` + 8 must lie
// within `b`.
int64_t Campo64(std::string const& b, int64_t pos) {
  int64_t v;
  std::memcpy(&v, b.data() + pos, 8);
  return v;
}

TEST(RedBloques, BlocksThatCannotBeDecodedThrowAndStayUndecoded) {
  struct Caso {
    char const* nombre;
    int32_t version, codificacion;
    // Rewrites the file's bytes; `cab` is the first block header's position.
    std::function<void(std::string&, int64_t cab)> cambia;
    int32_t codigo;
  };
  // Adds to a header field instead of replacing it, so a case can make a size slightly wrong
  // without knowing its value.
  auto suma32 = [](std::string& b, int64_t pos, int32_t delta) {
    int32_t v;
    std::memcpy(&v, b.data() + pos, 4);
    v += delta;
    std::memcpy(b.data() + pos, &v, 4);
  };
  // Header fields the cases alter, by offset: 24 is the decoded size, 28 the packed size, both 32
  // bits, and 32 the 64-bit file position of the packed data. The last two cases shift the fields
  // at 44 and 40.
  Caso const casos[] = {
      {"zlib that does not inflate", 59, 1,
       [](std::string& b, int64_t cab) {
         // The first two bytes are the zlib header and stay valid, so it is the inflating itself
         // that fails: the low bits of 0xEE announce deflate block type 3, which is reserved.
         int64_t p = Campo64(b, cab + 32);
         for (int i = 2; i < 10; ++i) b[p + i] = static_cast<char>(0xEE);
       },
       0},
      {"zlib that inflates short", 59, 1, [&](std::string& b, int64_t cab) { suma32(b, cab + 24, 8); }, 0},
      {"zlib of old links that inflates short", 56, 1, [&](std::string& b, int64_t cab) { suma32(b, cab + 24, 8); },
       0},
      {"bit-packed beyond its decoded size", 59, 8, [&](std::string& b, int64_t cab) { suma32(b, cab + 24, -4); }, 0},
      {"bit-packed cut short", 59, 8, [&](std::string& b, int64_t cab) { suma32(b, cab + 28, -12); }, 0},
      {"packed data beyond the file", 59, 8,
       [&](std::string& b, int64_t cab) {
         // Far past the end of the test's file, though it fits the 64-bit field. The literal must
         // be 64 bits wide, as an int cannot be shifted by 40.
         int64_t lejos = int64_t{1} << 40;
         std::memcpy(b.data() + cab + 32, &lejos, 8);
       },
       0},
      {"decoded size beyond any block", 59, 8, [&](std::string& b, int64_t cab) { suma32(b, cab + 24, 1 << 30); },
       0},
      {"a section beyond the buffer", 59, 1, [&](std::string& b, int64_t cab) { suma32(b, cab + 44, 1 << 20); }, 0},
      {"an edge table too short for its links", 59, 1, [&](std::string& b, int64_t cab) { suma32(b, cab + 40, -3); },
       0},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    Danyado d;
    Prepara(d, Red_Ejemplo(c.version, c.codificacion));
    c.cambia(d.bytes, d.cabeceras);
    ASSERT_TRUE(quorv_test::WriteFileBytes(d.ruta, d.bytes));
    TFicheroZKV f;
    ASSERT_TRUE(Abre(f, d.ruta));
    TRedesMapa r;
    DString error;
    // Reading succeeds in spite of the damage because no block is decoded yet; the error is due at
    // the first Get_Node.
    ASSERT_TRUE(r.Read_Networks(f, true, 0, nullptr, error)) << error.c_str();
    std::shared_ptr<TDataRed const> bloque;
    try {
      r.primera->Get_Node(1, bloque);
      ADD_FAILURE() << "decoded";
    } catch (TXErrorRouting const& e) {
      EXPECT_EQ(e.codigo, c.codigo);
    }
    // Neither the cache entry nor the caller's pointer may keep a half-decoded block, or a later
    // lookup would take it for a good one.
    EXPECT_EQ(r.primera->bloques[0].datos, nullptr);
    EXPECT_EQ(bloque, nullptr);
    // The other blocks still decode.
    int32_t x, y;
    // Node 9 is in the third block, whose header and data were left alone.
    EXPECT_TRUE(r.primera->Node_Units(9, x, y));
  }
}

TEST(RedBloques, UnreadableHeadersMalformedSeriesAndBadNames) {
  // The file gone short after the reading: the header cannot be read (code 1).
  {
    Danyado d;
    Prepara(d, Red_Ejemplo(59, 8));
    TFicheroZKV f;
    ASSERT_TRUE(Abre(f, d.ruta));
    TRedesMapa r;
    DString error;
    ASSERT_TRUE(r.Read_Networks(f, true, 0, nullptr, error));
    // The network reads through this same object, so `f` is closed and opened again on the
    // shortened file instead of using a second one.
    f.Cierra();
    // Ten bytes are left of the first header. Node 5 belongs to the second block, whose header
    // would start 66 bytes in, past the new end.
    ASSERT_TRUE(quorv_test::WriteFileBytes(d.ruta, d.bytes.substr(0, static_cast<size_t>(d.cabeceras) + 10)));
    ASSERT_TRUE(Abre(f, d.ruta));
    std::shared_ptr<TDataRed const> bloque;
    try {
      r.primera->Get_Node(5, bloque);
      ADD_FAILURE() << "decoded";
    } catch (TXErrorRouting const& e) {
      EXPECT_EQ(e.codigo, 1);
    }
  }
  // An undefined series algorithm: the codec's text reaches the caller.
  {
    Danyado d;
    Prepara(d, Red_Ejemplo(59, 8));
    int64_t p = Campo64(d.bytes, d.cabeceras + 32);
    // The first series' 3-bit algorithm field starts at bit 14.
    uint32_t w;
    std::memcpy(&w, d.bytes.data() + p, 4);
    // Bits 0 to 13 hold the node count and must survive, so only bits 14 to 16 change: 7 << 14 =
    // 0x1C000 clears them and 6 << 14 = 0x18000 sets the new number.
    w = (w & ~(7u << 14)) | (6u << 14);
    std::memcpy(d.bytes.data() + p, &w, 4);
    ASSERT_TRUE(quorv_test::WriteFileBytes(d.ruta, d.bytes));
    TFicheroZKV f;
    ASSERT_TRUE(Abre(f, d.ruta));
    TRedesMapa r;
    DString error;
    ASSERT_TRUE(r.Read_Networks(f, true, 0, nullptr, error));
    std::shared_ptr<TDataRed const> bloque;
    try {
      r.primera->Get_Node(0, bloque);
      ADD_FAILURE() << "decoded";
    } catch (TErrorTexto const& e) {
      EXPECT_STREQ(e.Texto(), "Undefined algorithm");
    }
    EXPECT_EQ(r.primera->bloques[0].datos, nullptr);
    // Decoded while reading, the text fails the reading.
    TFicheroZKV g;
    ASSERT_TRUE(Abre(g, d.ruta));
    TRedesMapa todo;
    // With `false` the blocks are decoded during the reading, so the same error comes back as a
    // false result and a text instead of an exception, and the network is left with no blocks.
    EXPECT_FALSE(todo.Read_Networks(g, false, 0, nullptr, error));
    EXPECT_STREQ(error.c_str(), "Undefined algorithm");
    EXPECT_EQ(todo.primera->num_bloques, 0);
  }
  // Compressed names that do not inflate: "Error".
  {
    Danyado d;
    Prepara(d, Red_Ejemplo(59, 8));
    // Headers are 66 bytes long in version 59, so this is the second block's, the one holding node
    // 4.
    int64_t const cab1 = d.cabeceras + 66;
    int64_t p = Campo64(d.bytes, cab1 + 32);
    int32_t empaq;
    // The names start right after the packed data. 4 + 1 + 2 = 7 bytes come before their zlib
    // stream, and two more skip its header, so bytes 9 to 14 are spoiled.
    std::memcpy(&empaq, d.bytes.data() + cab1 + 28, 4);
    // After the packed data: one 4-byte entry, the method byte, the decoded size, the zlib data.
    for (int i = 7 + 2; i < 7 + 8; ++i) d.bytes[static_cast<size_t>(p + empaq + i)] = static_cast<char>(0xEE);
    ASSERT_TRUE(quorv_test::WriteFileBytes(d.ruta, d.bytes));
    TFicheroZKV f;
    ASSERT_TRUE(Abre(f, d.ruta));
    TRedesMapa r;
    DString error;
    ASSERT_TRUE(r.Read_Networks(f, true, 0, nullptr, error));
    ASSERT_TRUE(r.primera->Enable_Names(true));
    std::shared_ptr<TDataRed const> bloque;
    try {
      r.primera->Get_Node(4, bloque);
      ADD_FAILURE() << "decoded";
    } catch (TErrorTexto const& e) {
      EXPECT_STREQ(e.Texto(), "Error");
    }
    // The packed nodes were intact, yet failing names discard the whole block.
    EXPECT_EQ(r.primera->bloques[1].datos, nullptr);
  }
}

TEST(RedBloques, TheWriterRefusesWhatTheFormatCannotHold) {
  struct Caso {
    char const* nombre;
    std::function<void(TRedW&)> cambia;
  };
  Caso const casos[] = {
      {"8 links", [](TRedW& r) { r.nodos[0].enlaces.assign(8, E(1, 0)); }},
      {"16384 nodes in a block",
       [](TRedW& r) {
         // The third block starts at node 8, so this gives it exactly 16384 = 2^14 nodes, one more
         // than a 14-bit count can hold.
         r.nodos.resize(8 + 16384);
         r.bloques[2].ultimo = 8 + 16384 - 1;
       }},
      {"4097 edges", [](TRedW& r) { r.bloques[2].aristas.resize(4097); }},
      {"a road id of 25 bits", [](TRedW& r) { r.bloques[0].aristas[0].carretera = 1u << 24; }},
      {"version 54", [](TRedW& r) { r.version = 54; }},
      {"no block", [](TRedW& r) { r.bloques.clear(); }},
      {"a link to a missing edge", [](TRedW& r) { r.nodos[0].enlaces[0].arista = 9; }},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TRedW red = Red_Ejemplo(59, 8);
    c.cambia(red);
    TRedStream s;
    // A marker byte: a refused write must leave the caller's stream as it was.
    s.bytes = {9};
    std::string error;
    EXPECT_FALSE(Write_Network_Stream({red}, s, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(s.bytes, std::vector<uint8_t>{9});
  }
  // A compact node whose target lies beyond 18 bits is written in the normal form.
  TRedW red = Red_Ejemplo(59, 8);
  // This is node 140009. Seen from node 8 the offset is 140001, above 131071, the largest a signed
  // 18-bit number holds.
  int32_t const lejano = 10 + 140000 - 1;
  red.nodos.resize(static_cast<size_t>(lejano) + 1, red.nodos[9]);
  // The added nodes are copies of node 9, links included; their blocks have no edges for those
  // links to point to, so the links go.
  for (size_t i = 10; i < red.nodos.size(); ++i) red.nodos[i].enlaces.clear();
  red.nodos[8].enlaces = {E(lejano, 0), E(9, 0)};
  // Blocks of 14000 nodes stay below the 16384 limit. They end at 14009, 28009 and so on, the
  // tenth exactly at `lejano`.
  for (int32_t ultimo = 10 + 14000 - 1; ultimo <= lejano; ultimo += 14000) {
    TRedBloqueW b;
    b.ultimo = ultimo;
    red.bloques.push_back(b);
  }
  Leida l;
  Lee(l, {red}, "lejos.bin");
  std::shared_ptr<TDataRed const> d;
  uint8_t const* r8 = l.r.primera->Get_Node(8, d);
  ASSERT_NE(r8, nullptr);
  EXPECT_FALSE(TRedMapa::Compact(r8));
  EXPECT_EQ(TRedMapa::Link_Target(r8, 0, 8), lejano);
  EXPECT_EQ(TRedMapa::Link_Target(r8, 1, 8), 9);
  EXPECT_EQ(l.r.primera->Find_Block(lejano), l.r.primera->num_bloques - 1);
}

}  // namespace

namespace {

// Names of a map in another code page come converted into the current one, as iconv converts them;
// 0xAC stays as it is only in a UTF-8 map.
TEST(RedBloques, NamesAreConvertedFromTheMapsCodePage) {
  ASSERT_EQ(access("/usr/bin/iconv", X_OK), 0) << "/usr/bin/iconv is missing: the name conversion cannot be checked";
  quorv_test::DefaultCodepage utf8(65001);
  std::string const origen = quorv_test::TempDir() + "/nombre.1252", destino = quorv_test::TempDir() + "/nombre.utf8";
  // The literal is split after \xE7 because a hex escape takes every hex digit that follows, and
  // the "a" would become part of it.
  ASSERT_TRUE(quorv_test::WriteFileBytes(origen, "Pla\xE7" "a de l'Esgl\xE9sia"));
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/iconv -f CP1252 -t UTF-8 " + origen + " > " + destino), 0);
  std::string const esperado = quorv_test::ReadFileBytes(destino);
  for (int32_t cp : {1252, 65001}) {
    SCOPED_TRACE(cp);
    TRedW red = Red_Ejemplo(59, 8);
    red.bloques[0].nombres = {{0, 0, cp == 1252 ? "Pla\xE7" "a de l'Esgl\xE9sia" : esperado}, {1, 2, "a\xAC" "b"}};
    Leida l;
    Lee(l, {red}, "cp.bin");
    // The code page is set before names are switched on and the first one is asked for.
    l.r.Set_Codepage(cp);
    ASSERT_TRUE(l.r.primera->Enable_Names(true));
    DString texto;
    ASSERT_TRUE(l.r.primera->Link_Name(0, 0, texto));
    EXPECT_EQ(std::string(texto.c_str()), esperado);
    ASSERT_TRUE(l.r.primera->Link_Name(1, 2, texto));
    // In UTF-8, 0xAC can be the tail of a character, as in the euro sign's E2 82 AC, so replacing
    // it there would break the text.
    EXPECT_EQ(std::string(texto.c_str()), cp == 65001 ? "a\xAC" "b" : "a@b");
  }
}

}  // namespace
