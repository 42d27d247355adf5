#pragma once

// The binary element container of waypoint files (and of the binary track files): a header, then
// the records packed into zlib blocks, then an end marker.

#include <cstdint>
#include <memory>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"

class TFicheroZKVdatos;

inline constexpr char kFirmaBWPT[] = "QuorvGPS.BWPT";
inline constexpr uint32_t kVersionBWPT = 5;
inline constexpr uint32_t kBloqueBWPT = 65535;
inline constexpr uint32_t kMaxComprimidoBWPT = 300000;

// What a header reading accepts: waypoint files take versions 1 to 5 and lock the list; track files
// take 0 to 5, leave the track's flags, and have records as short as the track record.
// The smallest waypoint record is two angle words, three empty strings and two bytes.
struct TOpcionesCabeceraBWPT {
  uint32_t version_minima = 1;
  bool bloquea = true;
  uint32_t registro_minimo = 8 + 3 + 3 + 2;
};

class QUORV_API TLectorBWPT {
 public:
  using TLectorRegistro = bool (*)(void* destino, TFicheroStreamElementoGPS& stream);

  TLectorBWPT();
  ~TLectorBWPT();
  TLectorBWPT(TLectorBWPT const&) = delete;
  TLectorBWPT& operator=(TLectorBWPT const&) = delete;

  // The archive member "main.data" inside the path, else the path itself.
  bool Abre(TStringNomFitx const& nombre, DString& error);
  // Checks signature and version (1 to 5); the element becomes locked and read-only.
  bool Lee_Cabecera(TElementoGPS& elemento, DString& error, uint32_t& cuenta,
                    TOpcionesCabeceraBWPT const& opciones = TOpcionesCabeceraBWPT());
  bool Lee_Elemento(TElementoGPS& elemento, DString& error);
  bool Lee_Registro(TLectorRegistro lector, void* destino, DString& error);
  // True when a block with records is ready; false with an empty error at the end marker and with
  // "Error reading BWPT file" for a damaged block or the end of the file before the marker.
  bool Siguiente_Bloque(DString& error);
  uint32_t Version() const { return version_; }
  // The bytes of the file not read yet.
  int64_t Bytes_Left();

 private:
  TFicheroZKV fichero_;
  TStringNomFitx nombre_;
  uint32_t version_ = 0;
  uint32_t cuenta_ = 0;
  uint32_t leidos_ = 0;
  std::unique_ptr<TFicheroZKVdatos> bloque_;
  uint32_t quedan_ = 0;
  uint32_t registro_minimo_ = 8 + 3 + 3 + 2;
};

// The record stream of the writer: its table of file names gives each attached path a number.
class QUORV_API TFicheroStreamElementoGPS_BFP : public TFicheroStreamElementoGPS {
 public:
  explicit TFicheroStreamElementoGPS_BFP(TFicheroZKV* f, VectorP<TStringNomFitx>* tabla)
      : TFicheroStreamElementoGPS(f), tabla_(tabla) {}
  int32_t Indice_Fichero(TStringNomFitx const& path) override;

 private:
  VectorP<TStringNomFitx>* tabla_;
};

class QUORV_API TGrabadorBWPT {
 public:
  explicit TGrabadorBWPT(TFicheroZKV& fichero) : fichero_(fichero) {}
  TGrabadorBWPT(TGrabadorBWPT const&) = delete;
  TGrabadorBWPT& operator=(TGrabadorBWPT const&) = delete;

  // "/version=N" in the options replaces version 5; a version outside 1 to 5 is refused.
  bool Inicia(TElementoGPS& lista, char const* opciones, uint32_t cuenta, DString& error);
  bool Anyade_Elemento(TElementoGPS& elemento, DString& error);
  // A record that is not an element's (a track point): the writer fills the record's stream.
  using TEscritorRegistro = bool (*)(void const* origen, TFicheroStreamElementoGPS& stream);
  bool Anyade_Registro(TEscritorRegistro escritor, void const* origen, DString& error);
  bool Termina(DString& error);

 private:
  bool Escribe_Bloque(char const* datos, uint32_t n, uint32_t registros, DString& error);

  TFicheroZKV& fichero_;
  uint32_t version_ = kVersionBWPT;
  std::unique_ptr<char[]> buffer_;
  uint32_t usados_ = 0;
  uint32_t registros_ = 0;
  VectorP<TStringNomFitx> nombres_{8, 8, true};
  TStringNomFitx carpeta_;
};
