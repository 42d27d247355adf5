#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"
#include "engine/maps/layers/capas_polilineas.h"

class TFicheroZKV;
class TMonitorProc;

// The top layer set of a vector map or a point-of-interest list: with its language selection, the
// file its layers are kept in and, while several maps share it, their number.
class QUORV_API TCapasPolilineasMain : public TCapasPolilineas {
 public:
  static constexpr int32_t kVersion = 18;

  explicit TCapasPolilineasMain(TElementoGPS* padre = nullptr);

  // A whole ".qlay" file, with the set's own language selection. Always true.
  bool Read_Text(TFicheroZKV& f, char const* carpeta);
  bool Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) override;
  // A ".qlayb" file, written in the current version through safe save.
  bool GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, char const* opciones) override;
  bool GravateComo(TStringNomFitx const& nombre, DString& error) { return GravateComo(nombre, error, nullptr, nullptr); }
  // The layer block; a version below 1 means the current one. False when a write failed.
  bool Write_Block(TFicheroZKV& f, int32_t version, char const* nombre_compartido);
  bool Read_Block(TFicheroZKV& f, DString& error, char const* carpeta);
  // Passes a block: by its size from version 18, else by reading it into this set and emptying it.
  bool Skip_Block(TFicheroZKV& f, DString& error);

  TSeleccionIdiomaCapas* Seleccion_Idioma() override { return &seleccion; }

  int32_t valor = 0;
  // The file the set is shared through (full path), empty when it is not shared.
  TStringNomFitx nombre_compartido;
  int32_t usos = 0;
  TSeleccionIdiomaCapas seleccion;
};

// The engine's global overlay layers: one set, made at engine start, that stays empty.
class QUORV_API TCapasPolilineasGlobal : public TCapasPolilineas {
 public:
  TCapasPolilineasGlobal() : TCapasPolilineas(nullptr, 0) {}
  static TCapasPolilineasGlobal& Global();

  uint8_t flag_1 = 0;
  uint8_t flag_2 = 0;
};

// The layer sets that several maps use at once, each read once from its shared file. Owning; its
// operations lock it, and files are read outside the lock.
class QUORV_API TListaCapasCompartidas {
 public:
  TListaCapasCompartidas() = default;
  TListaCapasCompartidas(TListaCapasCompartidas const&) = delete;
  TListaCapasCompartidas& operator=(TListaCapasCompartidas const&) = delete;
  ~TListaCapasCompartidas();

  // The engine's list, released when the engine ends.
  static TListaCapasCompartidas& Global();

  int32_t Count();
  bool Contains(TCapasPolilineasMain const* set);
  // The listed set of that shared file, with one use more; null when none.
  TCapasPolilineasMain* Take(TStringNomFitx const& nombre);
  // Lists the set (once) with one use more.
  void Add_Use(TCapasPolilineasMain* set);
  // The listed set of the same shared file, with one use more, when another thread listed one
  // meanwhile (the caller deletes its own); otherwise the set, listed with one use.
  TCapasPolilineasMain* Add_Or_Take(TCapasPolilineasMain* set);
  bool Release(TCapasPolilineasMain* set);
  void Prune();

 private:
  TCriticalSection seccion_;
  VectorP<TCapasPolilineasMain> sets_{4, 4, true};
};

// The last position of the block's shared name; the position stays. Empty before version 18.
QUORV_API void Peek_Block_Name(TFicheroZKV& f, DString& nombre);
// The layer block of a map file at `contenedor`: the listed set of the shared file it names, else that
// file read into *set and listed, else the block itself. *set is replaced when a listed set is taken.
QUORV_API bool Read_Shared_Layer_Block(TListaCapasCompartidas& lista, TFicheroZKV& f, TStringNomFitx const& contenedor,
                                       TCapasPolilineasMain** set, DString& error, char const* carpeta);
// Saves a map's layer set where it came from: its ".qlayb" file, or its shared file; true with
// nothing to do when it has neither.
QUORV_API bool Save_Layer_Set(TListaCapasCompartidas& lista, TCapasPolilineasMain& set, DString& error);
// The same on the engine's list.
QUORV_API bool Save_Layer_Set(TCapasPolilineasMain& set, DString& error);
QUORV_API bool Save_Shared_Layer_Set(TListaCapasCompartidas& lista, TCapasPolilineasMain& set, DString& error);
// One use less; whether the set was listed (an owner deletes an unlisted set itself).
QUORV_API bool Release_Shared_Layer(TListaCapasCompartidas& lista, TCapasPolilineasMain* set);
QUORV_API void Prune_Shared_Layers(TListaCapasCompartidas& lista);
