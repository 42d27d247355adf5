#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/fichero_zkv.h"

class TMonitorProc;

// A file object whose bytes live in memory: a buffer it owns and grows while values are written, or a
// caller's buffer that it reads. It replaces the byte-level virtual operations of TFicheroZKV, so the
// typed operators, the line and token readers and the block operations work on it unchanged. It is
// never opened with Abre: the mode bits (FZKV_*) are given at construction.
//
// Every read and write checks its position and length against the data first: a read past the data
// answers false with zeroed bytes and never throws; a write that needs room a borrowed buffer does not
// have, or whose growth fails, throws a TErrorTexto beginning "Error in TFicheroZKVdatos::ActuLenMax".
//
// Owned buffers are allocated with new char[] and freed with delete[]: a buffer handed in with
// ownership must come from new char[], and one handed out is freed by the caller the same way.
class QUORV_API TFicheroZKVdatos : public TFicheroZKV {
 public:
  // An owned buffer of 1000 bytes; each growth adds `paso` bytes besides what the write needs.
  TFicheroZKVdatos(int modo, int paso);
  // Reads `longitud` bytes of the caller's buffer, which it neither owns nor may grow.
  TFicheroZKVdatos(int modo, void const* datos, int longitud);
  ~TFicheroZKVdatos() override;

  // NUL at the end; the first read at the end moves the position past it, so that eof turns true.
  char fgetc_dir() override;
  // Positions from 0 to the length; any other is ignored.
  void Posicionate(int posicion) override;
  int PosActual() override { return posicion_; }
  uint32_t FileSize() override { return static_cast<uint32_t>(longitud_); }
  // True once a read went past the end (reaching the end is not yet the end), and after a read that
  // failed, until the next positioning, so that a value read short does not pass for a good one.
  bool eof() override { return posicion_ > longitud_ || fallida_ || Lectura_Fallida(); }
  // Grows the buffer as needed; the monitor, the piece size and the write observer are not used.
  bool PonTokenBin(void const* datos, int n, TMonitorProc* monitor, int trozo) override;
  // All n bytes or none: a short read zeroes the destination and leaves the position.
  bool LeeTokenBin(void* buffer, int n, TMonitorProc* monitor, int trozo) override;

  // Reads another buffer from its start; an owned previous buffer is freed.
  void Set_Datos_Lectura(void* datos, int longitud, bool propio);
  // Hands the buffer and its length over to the caller, who owns it from then on; the object keeps
  // nothing, and a later write starts a new buffer.
  char* Cierra_Retornando_Ptr(int& longitud);
  // The buffer and its length; the object keeps the buffer and reuses it for the next writes.
  char* Vacia_Retornando_Ptr(int& longitud);
  void Vacia();
  void Rebobina() { Posicionate(0); }
  // The byte at the position (the end of the data after an over-read); null without a buffer.
  char* cPtr() const;
  int Len() const { return longitud_; }
  int LenQueda() const { return posicion_ < longitud_ ? longitud_ - posicion_ : 0; }
  int Capacidad() const { return capacidad_; }

 private:
  // Makes room for `necesario` bytes or throws.
  void ActuLenMax(int64_t necesario);
  void Libera();

  int capacidad_ = 0;
  int longitud_ = 0;
  int posicion_ = 0;
  char* buffer_ = nullptr;
  bool propio_ = false;
  int paso_ = 0;
  bool fallida_ = false;
};
