#include "engine/base/fichero_zkv_datos.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/error_texto.h"

namespace {

constexpr int kLecturaBinaria = FZKV_READ | FZKV_BINARY;
constexpr int kEscrituraBinaria = FZKV_WRITE | FZKV_BINARY;

// Each growth adds the step and 1000 bytes to what the write needs, rounded down to a multiple of 4.
TEST(FicheroZKVdatos, GrowsOnceByTheStepWhenTheFirstThousandBytesAreFull) {
  struct Caso {
    int paso;
    int capacidad;
  } const casos[] = {{0, 2000}, {500, 2500}, {-7, 2000}};
  for (auto const& caso : casos) {
    TFicheroZKVdatos f(kEscrituraBinaria, caso.paso);
    EXPECT_EQ(f.Capacidad(), 1000);
    for (int i = 0; i < 1001; ++i) f << static_cast<char>(i & 0x7F);
    EXPECT_EQ(f.Capacidad(), caso.capacidad) << "step " << caso.paso;
    ASSERT_EQ(f.Len(), 1001);
    // The bytes written before the growth survived it.
    f.Rebobina();
    for (int i = 0; i < 1001; ++i) {
      char c = 0;
      f >> c;
      ASSERT_EQ(c, static_cast<char>(i & 0x7F)) << i;
    }
  }
}

TEST(FicheroZKVdatos, PositionsOutsideTheDataAreIgnored) {
  char datos[] = "abcdef";
  TFicheroZKVdatos f(kLecturaBinaria, datos, 6);
  f.Posicionate(2);
  EXPECT_EQ(f.PosActual(), 2);
  for (int fuera : {7, -1, INT_MIN, INT_MAX}) {
    f.Posicionate(fuera);
    EXPECT_EQ(f.PosActual(), 2) << fuera;
  }
  // The end itself is a position, and not yet the end of the file.
  f.Posicionate(6);
  EXPECT_EQ(f.PosActual(), 6);
  EXPECT_FALSE(f.eof());
  EXPECT_EQ(f.LenQueda(), 0);
  EXPECT_EQ(f.fgetc_dir(), 0);
  EXPECT_TRUE(f.eof());
  // Shared position code of the file object goes through the same checks.
  f.Posicionate64(3);
  f.Skip(2);
  EXPECT_EQ(f.PosActual64(), 5);
  EXPECT_EQ(f.FileSize64(), 6);
  EXPECT_TRUE(f.Abierto());
}

TEST(FicheroZKVdatos, ShortReadsZeroTheValueAndKeepThePosition) {
  unsigned char datos[7] = {1, 0, 0, 0, 0xAA, 0xBB, 0xCC};
  TFicheroZKVdatos f(kLecturaBinaria, datos, 7);
  int v = -1;
  f >> v;
  EXPECT_EQ(v, 1);
  ASSERT_EQ(f.PosActual(), 4);
  char buffer[4];
  std::memset(buffer, 0x55, sizeof(buffer));
  EXPECT_FALSE(f.LeeTokenBin(buffer, 4, nullptr, -1));
  EXPECT_EQ(std::string(buffer, 4), std::string(4, '\0'));
  EXPECT_EQ(f.PosActual(), 4);
  // The failed read shows in eof until the next positioning, so a value read short is not taken for
  // a good one.
  EXPECT_TRUE(f.eof());
  v = -1;
  f >> v;
  EXPECT_EQ(v, 0);
  EXPECT_EQ(f.PosActual(), 4);
  f.Posicionate(4);
  EXPECT_FALSE(f.eof());
  // Lengths that cannot be right are refused before any byte moves.
  for (int n : {-1, INT_MIN}) EXPECT_FALSE(f.LeeTokenBin(buffer, n, nullptr, -1)) << n;
  EXPECT_EQ(f.PosActual(), 4);
  EXPECT_TRUE(f.LeeTokenBin(buffer, 3, nullptr, -1));
  EXPECT_EQ(static_cast<unsigned char>(buffer[2]), 0xCC);
}

TEST(FicheroZKVdatos, TextLinesFromACallersBuffer) {
  std::string texto = "primera linea\r\nsegunda\n";
  TFicheroZKVdatos f(FZKV_READ | FZKV_TEXT, texto.data(), static_cast<int>(texto.size()));
  DString linea;
  f.get_linea(linea);
  EXPECT_STREQ(linea.c_str(), "primera linea");
  f.get_linea(linea);
  EXPECT_STREQ(linea.c_str(), "segunda");
  EXPECT_FALSE(f.eof());
  f.get_linea(linea);
  EXPECT_TRUE(linea.IsEmpty());
  EXPECT_TRUE(f.eof());
}

// Binary strings read through the file object's own reader, which checks their lengths against what
// remains of the data.
TEST(FicheroZKVdatos, BinaryValuesWrittenAndReadBack) {
  TFicheroZKVdatos f(FZKV_WRITE | FZKV_READ | FZKV_BINARY, 0);
  f << 12345 << 2.5 << "texto" << static_cast<short int>(-2);
  f.Rebobina();
  int i = 0;
  double d = 0;
  DString s;
  short int corto = 0;
  f >> i >> d >> s >> corto;
  EXPECT_EQ(i, 12345);
  EXPECT_EQ(d, 2.5);
  EXPECT_STREQ(s.c_str(), "texto");
  EXPECT_EQ(corto, -2);
  EXPECT_FALSE(f.eof());

  // A string whose length runs past the data reads nothing.
  unsigned char roto[] = {50, 0, 'a', 'b', 0};
  TFicheroZKVdatos g(kLecturaBinaria, roto, sizeof(roto));
  DString t("x");
  g >> t;
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_TRUE(g.eof());

  TFicheroZKVdatos h(FZKV_READ | FZKV_TEXT, "resto del texto", 15);
  h.Posicionate(6);
  DString resto;
  EXPECT_TRUE(h.Lee_Todo_Str(resto));
  EXPECT_STREQ(resto.c_str(), "del texto");
}

TEST(FicheroZKVdatos, WritingIntoABorrowedBufferThrows) {
  char datos[8] = "1234567";
  TFicheroZKVdatos f(kLecturaBinaria, datos, 7);
  try {
    f << 1;
    FAIL() << "no exception";
  } catch (TErrorTexto const& e) {
    EXPECT_EQ(std::strncmp(e.Texto(), "Error in TFicheroZKVdatos::ActuLenMax tr=0 siz= 4 nuevo= ", 57), 0)
        << e.Texto();
    EXPECT_NE(std::strstr(e.Texto(), " tamany= 7"), nullptr) << e.Texto();
  }
  EXPECT_STREQ(datos, "1234567");
  EXPECT_EQ(f.Len(), 7);
}

TEST(FicheroZKVdatos, WritesThatCannotBeRightAreRefused) {
  TFicheroZKVdatos f(kEscrituraBinaria, 0);
  f << 7;
  EXPECT_FALSE(f.PonTokenBin("x", -1, nullptr, -1));
  EXPECT_FALSE(f.PonTokenBin(nullptr, 3, nullptr, -1));
  // A length that would carry the position past 2^31 cannot be held.
  EXPECT_THROW(f.PonTokenBin("x", INT_MAX, nullptr, -1), TErrorTexto);
  EXPECT_EQ(f.Len(), 4);
  EXPECT_EQ(f.PosActual(), 4);
}

// After a read past the end the position is one beyond the data; the next write goes to the end
// instead of leaving a byte nobody wrote.
TEST(FicheroZKVdatos, AWriteAfterAnOverReadAppends) {
  TFicheroZKVdatos f(FZKV_READ | FZKV_WRITE | FZKV_BINARY, 0);
  f << 'a' << 'b';
  EXPECT_EQ(f.fgetc_dir(), 0);
  EXPECT_TRUE(f.eof());
  f << 'c';
  ASSERT_EQ(f.Len(), 3);
  EXPECT_EQ(std::string(f.cPtr() - 3, 3), "abc");
}

TEST(FicheroZKVdatos, BuffersHandedOverAndSwitched) {
  TFicheroZKVdatos f(kEscrituraBinaria, 0);
  f << 1 << 2;
  int n = 0;
  char* vista = f.Vacia_Retornando_Ptr(n);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(vista[0], 1);
  // The buffer is kept and reused.
  f << 3;
  EXPECT_EQ(f.Len(), 4);
  EXPECT_EQ(vista[0], 3);

  char* propio = f.Cierra_Retornando_Ptr(n);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(f.Len(), 0);
  EXPECT_EQ(f.Capacidad(), 0);
  EXPECT_EQ(f.cPtr(), nullptr);
  // A later write starts a buffer of its own; the one handed over belongs to the caller.
  f << 9;
  EXPECT_EQ(f.Len(), 4);
  EXPECT_EQ(propio[0], 3);
  delete[] propio;

  // An owned buffer handed in is freed by the object; it reads it from the start.
  char* dado = new char[3]{'x', 'y', 'z'};
  f.Set_Datos_Lectura(dado, 3, true);
  EXPECT_EQ(f.PosActual(), 0);
  EXPECT_EQ(f.fgetc_dir(), 'x');
  // An owned buffer may grow by writing; a borrowed one may not.
  f.Posicionate(3);
  f << 'w';
  EXPECT_EQ(f.Len(), 4);
  char prestado[2] = {'p', 'q'};
  f.Set_Datos_Lectura(prestado, 2, false);
  EXPECT_EQ(f.fgetc_dir(), 'p');
  EXPECT_THROW(f << 'r', TErrorTexto);
  f.Vacia();
  EXPECT_EQ(f.Len(), 0);
}

}  // namespace
