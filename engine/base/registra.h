#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/string_nom_fitx.h"

class TCriticalSection;

// A text log written line by line from any thread. Every line starts with "\r\n" (and, when asked, the
// local date and time and two blanks); the file is opened on a line, closed after a line that holds a
// line feed, and with rotation moved aside to the name with extension ".OLD" once it grows past
// kTamRotacion bytes. A log writes once it is started; a log written to before Start starts itself on
// that first line, so no log is silently left empty.
//
// The engine keeps one log as its common log, reached through `RegistraComun` by code that has no log
// object at hand (container errors, language tables, caches). The common log is an engine-wide
// pointer: the first log constructed while it is empty takes it, and the engine log installs itself
// unconditionally with `Set_Comun`. A log that is destroyed while it is the common log withdraws
// itself, so later `RegistraComun` calls never reach a destroyed object.
class QUORV_API TRegistra {
 public:
  // Past this size the file is moved to the ".OLD" name and a new one is begun.
  static constexpr int64_t kTamRotacion = 499997;

  // `sin_banners`: no start banner, end marker or opening separator. `mantener_path`: the name is
  // used as given; otherwise (and for an empty name) it is placed in the application-data folder, or
  // the program folder when none is set. `sin_rotacion`: the file grows without limit.
  // `cerrar_cada_linea`: the file is closed after every line, and a file that cannot be opened is
  // replaced by a numbered one (name-01, name-02 ...). Touches no file.
  TRegistra(char const* nombre, bool sin_banners, bool mantener_path, bool sin_rotacion,
            bool cerrar_cada_linea);
  TRegistra(TRegistra const&) = delete;
  TRegistra& operator=(TRegistra const&) = delete;
  // Writes the end marker "fin" when the file is open and banners are on, then closes the file.
  virtual ~TRegistra();

  // Places the file name, enables the log and, with banners, writes the start banner.
  void Start();

  // Writes one line. The file that cannot be opened drops the line (the next one tries again); a
  // rotation that cannot create the new file throws the text "Can´t open file REGISTRA to write".
  void Write(char const* texto, bool con_hora);
  TRegistra& Log(char const* texto, bool con_hora) {
    Write(texto, con_hora);
    return *this;
  }
  TRegistra& Log(char const* texto) { return Log(texto, false); }

  // The current common log, or null.
  static TRegistra* Comun();
  // Makes `registro` (or nobody, with null) the common log whatever was installed before.
  static void Set_Comun(TRegistra* registro);

 private:
  void Start_Bloqueado();
  bool Abre_Fichero();
  bool Abre_Numerado();
  void Rota();
  bool Coloca_Nombre();

  std::atomic<bool> habilitado_;
  TFicheroZKV fichero_;
  bool nombres_listos_;
  uint32_t tick_inicio_;
  TStringNomFitx nombre_;
  TStringNomFitx nombre_old_;
  // Made with the log rather than by Start, so that two threads whose first lines start the log
  // together find one lock.
  TCriticalSection* seccion_;
  bool sin_banners_;
  bool mantener_path_;
  bool rotar_;
  bool cerrar_cada_linea_;
};

// Writes a line into the common log when there is one; otherwise does nothing.
QUORV_API void RegistraComun(char const* texto, bool con_hora);
