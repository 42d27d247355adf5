/*
 * Unpacks one compressed integer series from a bit stream into the caller's array. A short header
 * gives the algorithm, the width of the packed fields and the width of the base values;
 * Decode_Integer_Series then decodes the series itself or hands a dictionary series to
 * Diccionario. The order of the reads is the format: moving or skipping one shifts the fields
 * after it. Malformed data throws, while running out of bits ends the dictionary and run decoders
 * early.
 */
#include "engine/navigation/integer_series.h"

#include <memory>

#include "engine/base/error_texto.h"

namespace {

// Values wrap modulo 2^32, as the map tools' 32-bit arithmetic does.
int32_t Suma(int64_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a + b)); }

// A field read as the series' values are: the 32-bit pattern taken as signed or unsigned.
int64_t Campo(TBitReader& r, int n, bool con_signo) {
  int32_t v = r.Read(n, con_signo);
  return con_signo ? int64_t{v} : int64_t{static_cast<uint32_t>(v)};
}

// Bits needed to write v, 0 for 0. Asked for libre + 1, it gives a width that holds each code up
// to libre: for libre 4 that is the length of 5, so 3 bits.
int Longitud_Bits(int64_t v) {
  int n = 0;
  while (v > 0 && n < 64) {
    ++n;
    v >>= 1;
  }
  return n;
}

// Codes below alfabeto are single values; higher ones are strings learnt so far, each the previous
// string plus the first value of the next. Unsigned, with bajo 10, alto 13 and primero 1, alfabeto
// is 4 and the first value 11; a code 4 then equals libre and gives 11, 11.
void Diccionario(TBitReader& r, TSerieEnteros& s, int ancho, int ancho_base) {
  bool const sg = s.con_signo != 0;
  int64_t const bajo = Campo(r, ancho_base, sg);
  int64_t const alto = Campo(r, ancho_base, sg);
  int64_t const medio = sg ? Campo(r, ancho_base, sg) : bajo;
  int64_t const primero = Campo(r, ancho, false);
  int64_t const alfabeto = (alto - (sg ? medio : bajo)) + 1;
  int64_t const desplazamiento = medio == bajo ? 0 : medio;
  int32_t const n = s.cuenta;
  int64_t const capacidad = int64_t{3} * n;

  // Two fixed string buffers and the dictionary in three arrays, allocated once per series.
  auto previa = std::make_unique<int64_t[]>(kSerieMaxCadena + 1);
  auto actual = std::make_unique<int64_t[]>(kSerieMaxCadena + 1);
  auto almacen = std::make_unique<int64_t[]>(static_cast<size_t>(capacidad));
  auto longitudes = std::make_unique<int32_t[]>(static_cast<size_t>(n));
  auto posiciones = std::make_unique<int64_t[]>(static_cast<size_t>(n));
  int64_t usado = 0;
  int64_t entradas = 0;

  s.valores[0] = Suma(primero, medio);
  previa[0] = primero + desplazamiento;
  int largo_previa = 1;
  int32_t hechos = 1;
  while (hechos < n) {
    // Out of bits: the values not yet reached keep what the caller's array held.
    if (r.Agotado()) return;
    int64_t const libre = alfabeto + entradas;
    int64_t const codigo = Campo(r, Longitud_Bits(libre + 1), false);
    if (codigo > libre) Lanza_Error_Texto("Codigo invalido");
    int largo = 0;
    // The code names the entry this pass is about to add. Its string can only be the previous one
    // followed by that string's own first value, so it is built here before it is stored.
    if (codigo == libre) {
      if (largo_previa + 1 > kSerieMaxCadena) Lanza_Error_Texto("Algo 5 Buffer Overflow");
      for (int k = 0; k < largo_previa; ++k) actual[k] = previa[k];
      actual[largo_previa] = previa[0];
      largo = largo_previa + 1;
    } else if (codigo >= alfabeto) {
      // The code is below libre here, so e is below entradas and both lookups land on a filled
      // entry.
      int64_t const e = codigo - alfabeto;
      largo = longitudes[e];
      for (int k = 0; k < largo; ++k) actual[k] = almacen[posiciones[e] + k];
    } else {
      actual[0] = codigo + desplazamiento;
      largo = 1;
    }
    // The last string may be longer than the room left and is cut at n.
    for (int k = 0; k < largo && hechos < n; ++k) s.valores[hechos++] = Suma(actual[k], bajo);
    int const largo_nueva = largo_previa + 1;
    if (largo_nueva > kSerieMaxCadena || usado + largo_nueva > capacidad || entradas >= n) {
      Lanza_Error_Texto("Algo 5 Buffer Overflow");
    }
    // The new entry is stored before previa is overwritten below, since it starts with the
    // previous string.
    for (int k = 0; k < largo_previa; ++k) almacen[usado + k] = previa[k];
    almacen[usado + largo_previa] = actual[0];
    longitudes[entradas] = largo_nueva;
    posiciones[entradas] = usado;
    usado += largo_nueva;
    ++entradas;
    for (int k = 0; k < largo; ++k) previa[k] = actual[k];
    largo_previa = largo;
  }
}

}  // namespace

void Decode_Integer_Series(TBitReader& r, TSerieEnteros& s) {
  int32_t const n = s.cuenta;
  if (n <= 0) return;
  bool const sg = s.con_signo != 0;
  int const algoritmo = r.Read(3, false);
  // Widths are stored less one, so five bits cover 1 to 32.
  int const ancho = r.Read(5, false) + 1;
  int const ancho_base = r.Read(1, false) ? r.Read(5, false) + 1 : ancho;
  int32_t* v = s.valores;
  switch (algoritmo) {
    case kSerieOffset:
    case kSerieOffsetSigned: {
      int64_t const base = Campo(r, ancho_base, sg);
      // Offsets can be signed over an unsigned base, which lets values lie below the base.
      bool const campo_con_signo = algoritmo == kSerieOffsetSigned || sg;
      for (int32_t i = 0; i < n; ++i) v[i] = Suma(Campo(r, ancho, campo_con_signo), base);
      return;
    }
    case kSerieDelta:
    case kSerieDeltaEscape: {
      bool const delta_con_signo = r.Read(1, false) != 0;
      bool const con_escape = r.Read(1, false) != 0;
      int const ancho_escape = con_escape ? r.Read(6, false) : 0;
      int64_t valor = Campo(r, ancho_base, sg);
      v[0] = static_cast<int32_t>(valor);
      // The largest delta the field can hold serves as the mark that a field of ancho_escape bits
      // follows: with ancho 4 it is 7 signed, 15 unsigned.
      int64_t const escape = delta_con_signo ? (int64_t{1} << (ancho - 1)) - 1 : (int64_t{1} << ancho) - 1;
      for (int32_t i = 1; i < n; ++i) {
        int64_t delta;
        if (algoritmo == kSerieDelta) {
          // One flag bit before each delta picks its width, 1 for ancho and 0 for ancho_escape;
          // without an escape width no flag is read.
          bool const ancho_w = !con_escape || r.Read(1, false) != 0;
          delta = Campo(r, ancho_w ? ancho : ancho_escape, delta_con_signo);
        } else {
          delta = Campo(r, ancho, delta_con_signo);
          if (delta == escape) delta = Campo(r, ancho_escape, delta_con_signo);
        }
        v[i] = Suma(v[i - 1], delta);
      }
      return;
    }
    case kSerieRuns: {
      int64_t const base = Campo(r, ancho_base, sg);
      int32_t i = 0;
      while (i < n) {
        if (r.Agotado()) return;
        bool const repetida = r.Read(1, false) != 0;
        // Lengths are stored less one, so 2 means 3 values. A 7 moves the length to a 12-bit
        // field: 7 followed by 20 gives 21 values, and 4096 is the longest run.
        int32_t largo = r.Read(3, false);
        if (largo == 7) largo = r.Read(12, false);
        largo += 1;
        // Tested before anything is written, so a run cannot pass the end of the array.
        if (largo > n - i) Lanza_Error_Texto("Serie mal formateada");
        if (repetida) {
          int32_t const x = Suma(Campo(r, ancho, sg), base);
          for (int32_t k = 0; k < largo; ++k) v[i++] = x;
        } else {
          for (int32_t k = 0; k < largo; ++k) v[i++] = Suma(Campo(r, ancho, sg), base);
        }
      }
      return;
    }
    case kSerieDictionary:
      Diccionario(r, s, ancho, ancho_base);
      return;
    case kSerieConstant: {
      int32_t const x = r.Read(ancho_base, sg);
      for (int32_t i = 0; i < n; ++i) v[i] = x;
      return;
    }
    default:
      Lanza_Error_Texto("Undefined algorithm");
  }
}
