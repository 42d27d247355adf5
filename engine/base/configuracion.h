#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

class TIniManager;
class TvarConfig;

// The store behind the persistent settings: an INI file held in memory by an INI manager, or a branch
// of the registry (HKEY_LOCAL_MACHINE, "SOFTWARE\QuorvGPS\" and the section, one REG_SZ value per
// key). Typed settings register themselves when they are made, read their text on first use and
// write it back on every change; the store also reaches a registered setting by section and key as
// text, and can put every setting back to its default.
//
// No operation reports an error: a read that finds nothing answers false (the caller keeps its value)
// and a write that cannot be stored is dropped. Settings are made, destroyed and reached by section and
// key on the engine's UI thread; the INI operations are serialised by the manager's own lock.
class QUORV_API TConfiguracion {
 public:
  static constexpr int kModoIni = 0;
  static constexpr int kModoRegistro = 1;

  // Any mode but 0 and 1 makes a store that reads nothing and stores nothing. Nothing is opened.
  TConfiguracion(char const* nombre, int modo);
  TConfiguracion(TConfiguracion const&) = delete;
  TConfiguracion& operator=(TConfiguracion const&) = delete;
  // Writes pending INI text; settings still registered are left bound to no store.
  virtual ~TConfiguracion();

  // INI mode: places the file in the application-data folder when set, else in the program folder,
  // and loads it (or its defaults file). Called once, before the first setting is read.
  void Init();

  bool GetPrivateProfileString2(DString& texto, char const* seccion, char const* clave);
  void WritePrivateProfileString2(char const* seccion, char const* clave, char const* texto);
  // Writes pending INI changes now; false, with what became of the file in `informe` when given, when
  // they could not be written. Always true in registry mode.
  bool Flush(DString* informe = nullptr);

  // The first registered setting with exactly this section and key takes the text (parsed by its
  // type and stored when it changed), gives its value as text, or goes back to its default. False
  // when no registered setting has them: nothing is stored then.
  bool SetValorStr(char const* seccion, char const* clave, char const* texto);
  bool GetValorStr(char const* seccion, char const* clave, DString& texto);
  bool SetValorDefault(char const* seccion, char const* clave);
  // Every registered setting back to its default, then the INI file deleted and the defaults file
  // loaded in its place; the INI file comes back with the next change.
  void SetByDefault();

  // Called by the settings themselves.
  void Registra(TvarConfig* variable);
  void Desregistra(TvarConfig* variable);

  int Modo() const { return modo_; }
  DString const& Nombre() const { return nombre_; }
  // The INI manager; null before Init and in registry mode.
  TIniManager* Ini() const { return ini_; }
  int32_t Num_Variables() const { return variables_.Count(); }

 private:
  TvarConfig* Busca(char const* seccion, char const* clave) const;
  // The INI file's absolute name (Init's rule).
  void Nombre_Absoluto();

  int modo_;
  DString nombre_;
  TIniManager* ini_ = nullptr;
  VectorP<TvarConfig> variables_;
};
