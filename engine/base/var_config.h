#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/temps.h"
#include "engine/base/vectores.h"
#include "platform/wintypes.h"

class TConfiguracion;
class TFontIG;

// One persistent value of the engine bound to a section and a key of a configuration store. It reads
// its stored text on first use and writes its text form back whenever an assignment changes it. A
// setting without store lives in memory only. Settings are used on the engine's UI thread.
//
// Stored text forms: integers in decimal (read back also as "0x" and hexadecimal digits), colours as
// "0x%08X", booleans "1" or "0", floats "%.010f", texts with carriage returns and line feeds as the
// bytes 0xFE and 0xFF. A text that does not parse gives what the C conversions give (0, 0.0, false).
class QUORV_API TvarConfig {
 public:
  // With `registra` the setting keeps section, key and store and joins the store's list; otherwise it
  // lives in memory only. The texts are the caller's and must outlive the setting.
  TvarConfig(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen);
  TvarConfig(TvarConfig const&) = delete;
  TvarConfig& operator=(TvarConfig const&) = delete;
  virtual ~TvarConfig();

  // Takes the value from text; with `guarda` false only in memory (the form reading uses), with true
  // as an assignment (read first, compare, store when changed).
  virtual void SetValorStr(char const* texto, bool guarda);
  virtual void GetValorStr(DString& texto);
  virtual void ResetValor() = 0;

  void ReadVal() {
    if (!leido) ReadVal3();
  }
  // For callers that then read a member directly.
  void ReadVal2() { ReadVal(); }

  // The store's text of this section and key; false without a store.
  bool GetPrivateProfileString(DString& texto);
  // The store's write of this section and key; nothing without a store.
  void WritePrivateProfileString(char const* texto);

  char const* seccion;
  char const* clave;
  // Set before the store is asked, so a failed read is not repeated on every access.
  bool leido = false;
  TConfiguracion* almacen;

 private:
  void ReadVal3();
};

class QUORV_API TintConfig : public TvarConfig {
 public:
  TintConfig(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen, int32_t defecto)
      : TvarConfig(registra, seccion, clave, almacen), valor(defecto), defecto(defecto) {}
  explicit TintConfig(int32_t v) : TvarConfig(false, nullptr, nullptr, nullptr), valor(v), defecto(v) {}

  operator int() {
    ReadVal();
    return valor;
  }
  TintConfig& operator=(int32_t v);
  int operator++();
  int operator--();
  // "key = value".
  DString Str_Inf();

  void SetValorStr(char const* texto, bool guarda) override;
  void GetValorStr(DString& texto) override;
  void ResetValor() override;

  int32_t valor;
  int32_t defecto;
};

// A colour word 0x00BBGGRR kept as an integer setting; an assignment stores it as "0x%08X", a reset or
// a text through the integer forms.
class QUORV_API TcolorConfig : public TintConfig {
 public:
  TcolorConfig(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen, TColorIG defecto)
      : TintConfig(registra, seccion, clave, almacen, static_cast<int32_t>(defecto.color)) {}

  operator TColorIG() { return AsTColorIG(); }
  TColorIG AsTColorIG();
  TcolorConfig& operator=(TColorIG c);

  void ResetValor() override;
};

class QUORV_API TfloatConfig : public TvarConfig {
 public:
  TfloatConfig(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen, float defecto)
      : TvarConfig(registra, seccion, clave, almacen), valor(defecto), defecto(defecto) {}
  explicit TfloatConfig(float v) : TvarConfig(false, nullptr, nullptr, nullptr), valor(v), defecto(v) {}

  operator float() {
    ReadVal();
    return valor;
  }
  TfloatConfig& operator=(float v);
  // 1 / value, cached; 0 for a value of magnitude 1e-7 or less.
  float Inverse();
  // "key = value" with one decimal.
  DString Str_Inf();

  void SetValorStr(char const* texto, bool guarda) override;
  // Eight decimals, cut and not rounded.
  void GetValorStr(DString& texto) override;
  void ResetValor() override;

  float valor;
  float defecto;
  float inversa = 0;
};

class QUORV_API TboolConfig : public TvarConfig {
 public:
  TboolConfig(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen, bool defecto)
      : TvarConfig(registra, seccion, clave, almacen), valor(defecto), defecto(defecto) {}
  explicit TboolConfig(bool v) : TvarConfig(false, nullptr, nullptr, nullptr), valor(v), defecto(v) {}

  operator bool() {
    ReadVal();
    return valor;
  }
  TboolConfig& operator=(bool v);

  // True when C atoi of the text is not 0.
  void SetValorStr(char const* texto, bool guarda) override;
  void GetValorStr(DString& texto) override;
  void ResetValor() override;

  bool valor;
  bool defecto;
};

// A text setting. Until a value is set its text is the default (the caller's text, not copied).
class QUORV_API TstringConfig : public TvarConfig {
 public:
  TstringConfig(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                char const* defecto)
      : TvarConfig(registra, seccion, clave, almacen), actual(defecto), defecto(defecto) {}
  explicit TstringConfig(char const* v) : TvarConfig(false, nullptr, nullptr, nullptr), actual(v), defecto(v) {}

  char const* c_str();
  operator char const*() { return c_str(); }
  operator DString() { return DString(c_str()); }
  bool Readed() const { return leido; }
  bool operator==(char const* texto);
  bool operator!=(char const* texto) { return !(*this == texto); }

  TstringConfig& operator=(char const* texto);
  TstringConfig& operator=(TstringConfig const& otro);
  // Converted to the process code page first when the text's own differs.
  TstringConfig& operator=(DString const& texto);

  void SetValorStr(char const* texto, bool guarda) override;
  void GetValorStr(DString& texto) override;
  void ResetValor() override;
  // Stores the text with carriage returns as 0xFE and line feeds as 0xFF (one line of the store).
  void Grava();

  DString valor;
  // The default text until a value is set, then null.
  char const* actual;
  char const* defecto;

 protected:
  // The setting's text as it stands, without reading.
  char const* Texto() const;
};

// A font stored as text: a double quote, the face, a double quote, the height, then a blank before
// each of weight, italic, underline, strike-out, pitch and family, and character set, and a line feed.
// "@" stands for Arial of height 11.
//
// The font object is filled from the setting's text once, at its first use; later changes of the text
// through SetValorStr or ResetValor are stored but leave the object as it is for the run.
class QUORV_API TFontConfig : public TstringConfig {
 public:
  TFontConfig(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen);
  TFontConfig(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen, char const* defecto);
  ~TFontConfig() override;

  LOGFONTW f();
  TFontIG* f2();
  operator tagLOGFONTW&();
  // Takes the description, has the font re-made and stores the font text.
  TFontConfig& operator=(LOGFONTW const& lf);

  // The font text of a description, in the process code page.
  static DString Texto_Font(LOGFONTW const& lf);
  // The description a font text gives.
  static void Lee_Font(char const* texto, LOGFONTW& lf);

 private:
  void ReadFont();

  std::unique_ptr<TFontIG> font_;
  bool font_leido_ = false;
};

// A date and time stored as "05-MAR-2024 14:07:09"; "@" stands for the default. Filled from the text
// once, at its first use, like the font setting.
class QUORV_API TTempsConfig : public TstringConfig {
 public:
  TTempsConfig(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
               TTemps const& defecto);

  operator TTemps();
  TTempsConfig& operator=(TTemps const& t);
  void Grava() { TstringConfig::Grava(); }

  TTemps objeto;

 private:
  void ReadValT();
  bool objeto_leido_ = false;
};

// A time difference stored as hours, minutes and seconds ("01:30:00"); "@" stands for the default.
class QUORV_API TDifTempsConfig : public TstringConfig {
 public:
  TDifTempsConfig(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                  TDifTemps const& defecto);
  explicit TDifTempsConfig(TDifTemps const& v);

  operator TDifTemps();
  TDifTempsConfig& operator=(TDifTemps const& t);
  void Grava() { TstringConfig::Grava(); }

  TDifTemps objeto;

 private:
  void ReadValT();
  bool objeto_leido_ = false;
};

// A byte-exact comparison of a text with a text setting's text.
QUORV_API bool operator==(DString const& texto, TstringConfig& config);
inline bool operator!=(DString const& texto, TstringConfig& config) { return !(texto == config); }

template <class T>
class TVecConfig;

// A fixed number of texts under one key, stored joined by "," (empty ones included). It is not in the
// store's list, so lookups by section and key and store-wide resets do not reach it.
template <>
class QUORV_API TVecConfig<DString> {
 public:
  TVecConfig(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen, int32_t n,
             char const* defecto);
  TVecConfig(TVecConfig const&) = delete;
  TVecConfig& operator=(TVecConfig const&) = delete;
  virtual ~TVecConfig();

  // Text i; an index outside the list is a container error.
  DString Get(int32_t i);
  // Text i becomes the text; the joined list is stored.
  void Set(int32_t i, char const* texto);
  void Lee();
  int32_t Num() const { return n; }

  bool leido = false;
  DString defecto;
  int32_t n;
  char const* seccion;
  char const* clave;
  TConfiguracion* almacen;

 protected:
  // Stores the joined list.
  void Guarda();
  // The n texts, made at the first read.
  std::unique_ptr<Vector<DString>> textos_;
};

// The most recently opened files, newest first, in section "Files", with the menu that lists them.
class QUORV_API TConfigRecent : public TVecConfig<DString> {
 public:
  static constexpr int32_t kNumRecientes = 10;

  TConfigRecent(bool registra, char const* clave, TConfiguracion* almacen);

  void ReadRecents();
  int32_t Numero();
  DString const& operator[](int32_t i);
  bool ItemVisible(int32_t i);
  bool Existe() const { return true; }
  int32_t Base() const { return 0; }

  // Puts the name first: an entry equal to it without regard to case moves to the front (keeping its
  // stored case), otherwise the oldest entry is dropped.
  void Nuevo_Archivo(DString const& nombre);
  void Nuevo_Archivo(char const* nombre);
  // Removes the last entry equal to the name without regard to case; an empty entry fills the end.
  void Saca_Archivo(char const* nombre);
  // Keeps the menu, the integer and the command id of the first entry, and fills the menu.
  void SetMenu1(HMENU menu, int32_t entero, int32_t primer_id);

  HMENU menu = nullptr;
  int32_t entero = 0;
  int32_t primer_id = 0;

 private:
  void Actu_Menu();
  void Guarda_Lista();

  Vector<DString> lista_;
  bool recientes_leidos_ = false;
};
