#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"

// One indexed section of the INI text: its name, where its "[" stands and where each of its key lines
// begins, in the order they were indexed.
struct TSeccionIni {
  TSeccionIni() : claves(10, 10) {}

  DString nombre;
  int32_t cabecera = 0;
  Vector<int32_t> claves;
};

// The milliseconds of a monotonic clock; tests give their own.
using TRelojTick = uint64_t (*)();

// One INI file held in memory for a configuration store: the whole text as read, plus an index of the
// section headers and key lines. Lookups read values straight out of the text and changes edit it in
// place, so comments, blank lines and the order of sections and keys stay as the user left them.
//
// The text reaches the disk as a whole through the safe save of the file object: with the first
// change after ten quiet seconds, on Flush and on destruction; a failed write keeps the changes and
// is tried again at the next flush. The ten seconds run on the monotonic tick, so a clock set back
// does not stop the writes. A file that exists but cannot be read is never written over: the manager
// then answers from the defaults file, keeps changes in memory only and says why in the common log.
//
// Every operation holds the manager's own lock, so any thread may read and store.
class QUORV_API TIniManager {
 public:
  TIniManager();
  TIniManager(TIniManager const&) = delete;
  TIniManager& operator=(TIniManager const&) = delete;
  virtual ~TIniManager();

  // Loads the file, else the defaults file: the name with the extension "default" in the program
  // folder. Missing files leave the text empty. Always true. A file without byte-order mark whose bytes
  // are valid UTF-8 with a multi-byte character is read as UTF-8 and written back so.
  bool Lee(char const* nombre);
  // Deletes the file when it exists, then loads the same name (which now finds the defaults).
  bool Borra_y_Lee(char const* nombre);

  // The value of the first key line of the first section with these names (byte-exact); false, with
  // the argument untouched, when either is missing.
  bool GetPrivateProfileString(DString& texto, char const* seccion, char const* clave);
  // Stores the value, adding the section or the key when missing. A section, key or value that would
  // not read back as the same single line (a line end in any of them, "]" in the section, "=" in the
  // key, an empty key or one starting with a blank, "[" or ";") is refused and logged.
  void WritePrivateProfileString(char const* seccion, char const* clave, char const* valor);
  // Writes the text when it holds changes; true when nothing is left pending. On failure `informe`
  // (when given) says what became of the file, as the log line does.
  bool Flush(DString* informe = nullptr);

  // ---- State ----

  // A copy of the whole text as it would be written.
  DString Texto();
  bool Cambiado();
  // Whether the file exists but could not be read, so it is never written.
  bool Protegido();
  DString Nombre();

  // The clock of the ten-second rule; null restores the system's monotonic tick.
  static void Set_Reloj(TRelojTick reloj);

 private:
  // `utf8` tells whether the file, without byte-order mark, holds valid UTF-8 with at least one
  // multi-byte character: it is then kept in UTF-8 as read.
  static bool Lee_Texto(TStringNomFitx const& nombre, DString& texto, bool& utf8);
  // A section, key or value of the process code page in the text's own form.
  DString En_Texto(char const* t) const;
  void Carga(DString const& leido, bool con_texto);
  void Analiza_Linea(int32_t inicio, int32_t longitud);
  int32_t Busca_Seccion(char const* seccion) const;
  // The key's position in the section's key list and the offsets of its value, or -1.
  int32_t Busca_Clave(int32_t seccion, char const* clave, int32_t& valor_ini, int32_t& valor_fin) const;
  // Moves the offsets of section `seccion` from key `clave` on (with -1 its header too) and of every
  // later section by `n`.
  void Desplaza(int32_t seccion, int32_t clave, int32_t n);
  void Marca_Cambio();
  // Whether the file holds exactly the text (after a byte-order mark).
  bool Fichero_Es_El_Texto(TStringNomFitx const& nombre) const;
  static uint64_t Ahora();

  DString texto_;
  // The text's length, kept so that edits do not walk the whole text.
  int32_t longitud_ = 0;
  DString nombre_;
  bool cambiado_ = false;
  bool protegido_ = false;
  // A refused write is reported once per run, not at every retry.
  bool aviso_protegido_ = false;
  // The file is UTF-8 without a byte-order mark, as Linux editors save it: the text stays UTF-8 (lines
  // nobody changes keep their bytes), lookups and changes convert from and to the process code page,
  // and it is written back in that form.
  bool utf8_sin_marca_ = false;
  TCriticalSection cerrojo_;
  uint64_t ultima_escritura_ = 0;
  Vector<TSeccionIni> secciones_;
};
