/*
 * Settings cache their value in memory and touch the store as little as they can: the first access
 * loads the text, and later assignments write it back when the value changes. ReadVal3 and
 * SetValorStr form the common path, with each type supplying its own parsing and text form. Fonts,
 * times and time spans add a second cached object on top of the text setting, with its own read
 * flag. Lists are stored as one comma-separated entry, and the recent files list keeps a working
 * copy of it that also feeds a menu.
 */
#include "engine/base/var_config.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/configuracion.h"
#include "engine/base/dustring.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/graphics/font_ig.h"
#include "platform/menu.h"

namespace {

// Reciprocals of values this close to zero are not taken.
constexpr float kCasiCero = 1e-7f;

// The C library's atof, in the C locale whatever the process locale.
double Atof_C(char const* texto) {
  // Created once, on the first call, and kept for the rest of the run.
  static locale_t const c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (texto == nullptr) return 0.0;
  // If the C locale could not be created, strtod follows the process locale, and the decimal mark
  // it expects with it.
  return c != nullptr ? strtod_l(texto, nullptr, c) : std::strtod(texto, nullptr);
}

// C atoi's answer without its undefined overflow.
bool Atoi_No_Cero(char const* texto) { return texto != nullptr && std::strtoll(texto, nullptr, 10) != 0; }

DString Decimal(int32_t v) {
  DString t;
  t.Dsprintf("%d", v);
  return t;
}

// A text in another code page than the process's, converted to the process's.
DString En_Codepage_Proceso(DString const& texto) {
  // The conversion works on a copy, so the caller's text keeps its own code page.
  DString convertido(texto);
  convertido.ChangeCodepage(-1);
  return convertido;
}

}  // namespace

// ---- TvarConfig ----

TvarConfig::TvarConfig(bool registra, char const* s, char const* k, TConfiguracion* a)
    : seccion(registra ? s : nullptr), clave(registra ? k : nullptr), almacen(registra ? a : nullptr) {
  // This runs before the derived part of the setting is constructed, so the store can record the
  // pointer here but cannot yet use the derived type's methods.
  if (almacen != nullptr) almacen->Registra(this);
}

TvarConfig::~TvarConfig() {
  // The store must still exist at this point, so it has to outlive the settings registered with
  // it.
  if (almacen != nullptr) almacen->Desregistra(this);
}

void TvarConfig::SetValorStr(char const*, bool) {}

void TvarConfig::GetValorStr(DString&) {}

void TvarConfig::ReadVal3() {
  if (leido) return;
  // Set before the read because TstringConfig::SetValorStr asks for the value again; with the flag
  // still false that would lead back here. An absent entry also counts as read, and the value
  // stays as constructed.
  leido = true;
  DString texto;
  if (GetPrivateProfileString(texto)) SetValorStr(texto.c_str(), false);
}

bool TvarConfig::GetPrivateProfileString(DString& texto) {
  return almacen != nullptr && almacen->GetPrivateProfileString2(texto, seccion, clave);
}

void TvarConfig::WritePrivateProfileString(char const* texto) {
  // Without a store an assignment changes the value in memory and nothing else.
  if (almacen != nullptr) almacen->WritePrivateProfileString2(seccion, clave, texto);
}

// ---- TintConfig ----

TintConfig& TintConfig::operator=(int32_t v) {
  // The stored value must be in before the comparison. With 5 stored and 3 still in memory,
  // assigning 3 would otherwise look like no change, skip the write, and the next read would bring
  // back 5.
  ReadVal();
  if (v == valor) return *this;
  valor = v;
  WritePrivateProfileString(Decimal(v).c_str());
  return *this;
}

// The step is taken in unsigned arithmetic, so 2147483647 wraps to -2147483648 instead of
// overflowing a signed integer. It goes through the assignment and so is also written to the
// store.
int TintConfig::operator++() {
  ReadVal();
  *this = static_cast<int32_t>(static_cast<uint32_t>(valor) + 1u);
  return valor;
}

int TintConfig::operator--() {
  ReadVal();
  *this = static_cast<int32_t>(static_cast<uint32_t>(valor) - 1u);
  return valor;
}

DString TintConfig::Str_Inf() {
  ReadVal();
  DString t(clave != nullptr ? clave : "");
  t += " = ";
  t += Decimal(valor);
  return t;
}

void TintConfig::SetValorStr(char const* texto, bool guarda) {
  int32_t v = CDString(texto).atoi();
  if (guarda) {
    *this = v;
  } else {
    // The loading path: the text came from the store, so nothing is written back.
    valor = v;
  }
}

void TintConfig::GetValorStr(DString& texto) {
  ReadVal();
  texto = Decimal(valor);
}

void TintConfig::ResetValor() { SetValorStr(Decimal(defecto).c_str(), true); }

// ---- TcolorConfig ----

TColorIG TcolorConfig::AsTColorIG() {
  ReadVal();
  return TColorIG(valor);
}

TcolorConfig& TcolorConfig::operator=(TColorIG c) {
  ReadVal();
  // Colours with the top bit set become negative here, but the bits are unchanged; the text is
  // made from the unsigned original, so 255 is stored as 0x000000FF.
  int32_t v = static_cast<int32_t>(c.color);
  if (v == valor) return *this;
  valor = v;
  DString t;
  t.Dsprintf("0x%08X", c.color);
  WritePrivateProfileString(t.c_str());
  return *this;
}

void TcolorConfig::ResetValor() { TintConfig::ResetValor(); }

// ---- TfloatConfig ----

TfloatConfig& TfloatConfig::operator=(float v) {
  ReadVal();
  // A NaN differs from every number, itself included, so assigning one always counts as a change.
  if (!(v != valor)) return *this;
  valor = v;
  // Zero marks the cached reciprocal as not computed; without this Inverse would go on answering
  // for the old value.
  inversa = 0;
  DString t;
  t.Dsprintf("%.010f", static_cast<double>(v));
  WritePrivateProfileString(t.c_str());
  return *this;
}

// The reciprocal is computed on demand and kept: 4 gives 0.25. A value within 1e-7 of zero gives 0
// rather than a huge number or infinity, so callers must expect 0 as an answer.
float TfloatConfig::Inverse() {
  ReadVal();
  if (std::fabs(inversa) <= kCasiCero && std::fabs(valor) > kCasiCero) inversa = 1.0f / valor;
  return inversa;
}

DString TfloatConfig::Str_Inf() {
  ReadVal();
  DString t(clave != nullptr ? clave : "");
  t += " = ";
  DString v;
  v.SetPrecision_Floats(1);
  v << static_cast<double>(valor);
  t += v;
  return t;
}

void TfloatConfig::SetValorStr(char const* texto, bool guarda) {
  float v = static_cast<float>(Atof_C(texto));
  if (guarda) {
    *this = v;
  } else {
    valor = v;
    inversa = 0;
  }
}

void TfloatConfig::GetValorStr(DString& texto) {
  ReadVal();
  DString t;
  t.SetPrecision_Floats(8);
  t << static_cast<double>(valor);
  texto = t;
}

// Through the value itself: its eight-decimal text would turn a small default such as 1e-9 into 0.
void TfloatConfig::ResetValor() { *this = defecto; }

// ---- TboolConfig ----

TboolConfig& TboolConfig::operator=(bool v) {
  ReadVal();
  if (v == valor) return *this;
  valor = v;
  WritePrivateProfileString(v ? "1" : "0");
  return *this;
}

// The text is read as an integer and anything but zero is true: "2" gives true, while "true" has
// no leading digits, reads as 0 and gives false.
void TboolConfig::SetValorStr(char const* texto, bool guarda) {
  bool v = Atoi_No_Cero(texto);
  if (guarda) {
    *this = v;
  } else {
    valor = v;
  }
}

void TboolConfig::GetValorStr(DString& texto) {
  ReadVal();
  texto = valor ? "1" : "0";
}

void TboolConfig::ResetValor() { SetValorStr(defecto ? "1" : "0", true); }

// ---- TstringConfig ----

char const* TstringConfig::Texto() const { return actual != nullptr ? actual : valor.c_str(); }

// The pointer refers to text the setting holds, so an assignment to the setting can invalidate it;
// copy the text to keep it longer.
char const* TstringConfig::c_str() {
  ReadVal();
  return Texto();
}

bool TstringConfig::operator==(char const* texto) {
  ReadVal();
  return std::strcmp(Texto(), texto != nullptr ? texto : "") == 0;
}

TstringConfig& TstringConfig::operator=(char const* texto) {
  SetValorStr(texto, true);
  return *this;
}

// Takes over the other setting's text, not its section or key, and writes it under this setting's
// own key.
TstringConfig& TstringConfig::operator=(TstringConfig const& otro) {
  if (this == &otro) return *this;
  // Reading the other setting only fills its cache.
  DString copia(const_cast<TstringConfig&>(otro).c_str());
  SetValorStr(copia.c_str(), true);
  return *this;
}

TstringConfig& TstringConfig::operator=(DString const& texto) {
  DString convertido = En_Codepage_Proceso(texto);
  SetValorStr(convertido.c_str(), true);
  return *this;
}

void TstringConfig::SetValorStr(char const* texto, bool guarda) {
  if (texto == nullptr) texto = "";
  // During the first load the read flag is already set and this does nothing. On a direct
  // assignment it brings in the stored text, so that the comparison below is made against it.
  ReadVal();
  if (std::strcmp(texto, Texto()) == 0) return;
  // The text may be this setting's own.
  DString copia(texto);
  valor = copia;
  // While actual is set, Texto returns it in place of valor, so the new text would stay hidden.
  actual = nullptr;
  if (guarda) Grava();
}

void TstringConfig::GetValorStr(DString& texto) {
  ReadVal();
  DString copia(Texto());
  texto = copia;
}

void TstringConfig::ResetValor() { SetValorStr(defecto != nullptr ? defecto : "", true); }

void TstringConfig::Grava() {
  if (almacen == nullptr || seccion == nullptr || seccion[0] == 0) return;
  // Line breaks would split a one-line store entry, so they are replaced by the bytes 0xFE and
  // 0xFF, which valid UTF-8 never contains. The replacement is made in a copy, and the text in
  // memory keeps its real line breaks.
  DString t(Texto());
  t.Sustituye('\r', static_cast<char>(0xFE));
  t.Sustituye('\n', static_cast<char>(0xFF));
  WritePrivateProfileString(t.c_str());
}

DString& DString::operator=(TstringConfig& config) { return *this = config.c_str(); }

bool operator==(DString const& texto, TstringConfig& config) { return std::strcmp(texto.c_str(), config.c_str()) == 0; }

// ---- TFontConfig ----

TFontConfig::TFontConfig(bool registra, char const* s, char const* k, TConfiguracion* a)
    : TstringConfig(registra, s, k, a, "@") {}

// A null default becomes "@", which Lee_Font turns into Arial with height 11.
TFontConfig::TFontConfig(bool registra, char const* s, char const* k, TConfiguracion* a, char const* defecto)
    : TstringConfig(registra, s, k, a, defecto != nullptr ? defecto : "@") {}

TFontConfig::~TFontConfig() = default;

// Arial of height 11 and weight 400 with the other fields 0 becomes "Arial"11 400 0 0 0 0 0 and a
// line feed, with no blank after the closing quote. Lee_Font depends on this order, so the two
// must change together. Fields not written here, such as the width, come back as 0.
DString TFontConfig::Texto_Font(LOGFONTW const& lf) {
  // The name is measured within the array's bounds, since a full array may have no terminator.
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(LF_FACESIZE) && lf.lfFaceName[n] != 0) ++n;
  DString t("\"");
  DString cara;
  cara.Lee_Unicode(lf.lfFaceName, static_cast<int>(n));
  t += cara;
  DString numeros;
  numeros.Dsprintf("\"%d %d %d %d %d %d %d\n", lf.lfHeight, lf.lfWeight, lf.lfItalic, lf.lfUnderline,
                   lf.lfStrikeOut, lf.lfPitchAndFamily, lf.lfCharSet);
  t += numeros;
  return t;
}

void TFontConfig::Lee_Font(char const* texto, LOGFONTW& lf) {
  // Clearing everything first gives 0 to fields the text lacks and leaves the face name
  // terminated, as at most LF_FACESIZE - 1 characters are copied into it.
  std::memset(&lf, 0, sizeof(lf));
  if (texto == nullptr) texto = "";
  if (texto[0] == '@') {
    static char16_t const kArial[] = u"Arial";
    std::memcpy(lf.lfFaceName, kArial, sizeof(kArial));
    lf.lfHeight = 11;
    return;
  }
  // The first character is taken to be the opening quote and skipped without a check.
  char const* cara = texto[0] != 0 ? texto + 1 : texto;
  char const* comilla = std::strchr(cara, '"');
  DString nombre;
  nombre.strncpy(cara, comilla != nullptr ? static_cast<int>(comilla - cara) : static_cast<int>(std::strlen(cara)));
  DUString u(nombre.c_str());
  std::size_t largo = static_cast<std::size_t>(u.strlen());
  std::size_t n = largo < static_cast<std::size_t>(LF_FACESIZE - 1) ? largo : LF_FACESIZE - 1;
  std::memcpy(lf.lfFaceName, static_cast<char16_t const*>(u), n * sizeof(char16_t));
  if (comilla == nullptr) return;
  char const* p = comilla + 1;
  lf.lfHeight = CDString(p).atoi();
  int32_t* enteros[] = {&lf.lfWeight};
  uint8_t* bytes[] = {&lf.lfItalic, &lf.lfUnderline, &lf.lfStrikeOut, &lf.lfPitchAndFamily, &lf.lfCharSet};
  // Each round moves past the next blank. In "Arial"11 700 1 0 0 34 0 the height 11 is already
  // read; round 0 takes the weight 700, round 1 the italic flag 1, round 4 the pitch and family 34
  // and round 5 the character set 0. A text that ends early leaves the remaining fields at 0.
  for (int i = 0; i < 6; ++i) {
    p = std::strchr(p, ' ');
    if (p == nullptr) return;
    ++p;
    int v = CDString(p).atoi();
    if (i == 0) {
      *enteros[0] = v;
    } else {
      *bytes[i - 1] = static_cast<uint8_t>(v);
    }
  }
}

// The object takes the text at its first use, whether or not the setting was read before (a font
// read as text first must not stay empty for the run).
void TFontConfig::ReadFont() {
  if (font_ == nullptr) font_ = std::make_unique<TFontIG>();
  if (font_leido_) return;
  font_leido_ = true;
  Lee_Font(c_str(), font_->lf);
  font_->Recreate();
}

LOGFONTW TFontConfig::f() {
  ReadFont();
  return font_->lf;
}

// The setting keeps ownership. Later assignments update this same object rather than replace it.
TFontIG* TFontConfig::f2() {
  ReadFont();
  return font_.get();
}

// Changes made through this reference neither recreate the font nor reach the store; assigning a
// LOGFONTW does both.
TFontConfig::operator tagLOGFONTW&() {
  ReadFont();
  return font_->lf;
}

TFontConfig& TFontConfig::operator=(LOGFONTW const& lf) {
  if (font_ == nullptr) font_ = std::make_unique<TFontIG>();
  // Marks the font as read, so that a later ReadFont does not parse the text over it.
  font_leido_ = true;
  // The argument may be this font's own description, obtained through the conversion above, so a
  // copy is taken before anything changes.
  LOGFONTW copia = lf;
  font_->lf = copia;
  font_->Recreate();
  SetValorStr(Texto_Font(copia).c_str(), true);
  return *this;
}

// ---- TTempsConfig ----

TTempsConfig::TTempsConfig(bool registra, char const* s, char const* k, TConfiguracion* a, TTemps const& defecto)
    : TstringConfig(registra, s, k, a, "@"), objeto(defecto) {}

void TTempsConfig::ReadValT() {
  if (objeto_leido_) return;
  objeto_leido_ = true;
  char const* t = c_str();
  // "@" stands for no stored time, and the default given at construction remains.
  if (t[0] == '@') return;
  // A text that does not parse leaves the default whole, not half-read.
  TTemps leida = objeto;
  if (leida.Read_Date_Time_Mon(t)) objeto = leida;
}

TTempsConfig::operator TTemps() {
  ReadValT();
  return objeto;
}

TTempsConfig& TTempsConfig::operator=(TTemps const& t) {
  objeto_leido_ = true;
  objeto = t;
  DString texto;
  // The text written here has to be one that Read_Date_Time_Mon accepts, or the next run falls
  // back to the default.
  objeto.Date_Time_Text(texto);
  SetValorStr(texto.c_str(), true);
  return *this;
}

// ---- TDifTempsConfig ----

TDifTempsConfig::TDifTempsConfig(bool registra, char const* s, char const* k, TConfiguracion* a,
                                 TDifTemps const& defecto)
    : TstringConfig(registra, s, k, a, "@"), objeto(defecto) {}

// Bound to no store: its text stays "@", so reading it yields the value given.
TDifTempsConfig::TDifTempsConfig(TDifTemps const& v) : TstringConfig(false, nullptr, nullptr, nullptr, "@"), objeto(v) {}

void TDifTempsConfig::ReadValT() {
  if (objeto_leido_) return;
  objeto_leido_ = true;
  char const* t = c_str();
  if (t[0] == '@') return;
  TDifTemps leida = objeto;
  if (leida.Read(t)) objeto = leida;
}

TDifTempsConfig::operator TDifTemps() {
  ReadValT();
  return objeto;
}

TDifTempsConfig& TDifTempsConfig::operator=(TDifTemps const& t) {
  objeto_leido_ = true;
  objeto = t;
  DString texto;
  objeto.Format(texto, true, true, true, false);
  SetValorStr(texto.c_str(), true);
  return *this;
}

// ---- TVecConfig<DString> ----

namespace {

// Splits a stored list at the commas outside double quotes into at most n words (the last keeps the
// rest); a word written in quotes because it holds a comma loses them.
void Separa_Con_Comillas(DString const& texto, Vector<DString>& palabras, int32_t n) {
  palabras.Clear(true);
  char const* p = texto.c_str();
  int largo = texto.strlen();
  int inicio = 0;
  bool comillas = false;
  auto pon = [&](int fin) {
    DString palabra = texto.SubString(inicio, fin);
    int l = palabra.strlen();
    // Quotes come off only when they enclose a comma, matching what Guarda adds. The text
    // a,"b,c",d with n = 3 gives a, then b,c, then d, while a quoted word without a comma keeps
    // its quotes.
    if (l >= 2 && palabra[0] == '"' && palabra[l - 1] == '"' && palabra.strchr(',') >= 0) {
      palabra = palabra.SubString(1, l - 1);
    }
    palabra.SetCodepage(texto.GetCodepage());
    palabras.Add(&palabra);
  };
  for (int i = 0; i < largo; ++i) {
    if (p[i] == '"') comillas = !comillas;
    // Once n - 1 words are out, further commas no longer split, and the rest goes whole into the
    // last word.
    if (p[i] != ',' || comillas || palabras.Count() + 1 >= n) continue;
    pon(i);
    inicio = i + 1;
  }
  pon(largo);
}

}  // namespace

// The registration flag is ignored: a list does not register with the store but reads and writes
// it directly. A negative size counts as 0.
TVecConfig<DString>::TVecConfig(bool, char const* s, char const* k, TConfiguracion* a, int32_t num,
                                char const* def)
    : defecto(def), n(num < 0 ? 0 : num), seccion(s), clave(k), almacen(a) {}

TVecConfig<DString>::~TVecConfig() = default;

void TVecConfig<DString>::Lee() {
  if (leido) return;
  textos_ = std::make_unique<Vector<DString>>(n > 0 ? n : 1, 10);
  // Exactly n entries exist from here on, which Get and Set rely on; their index must lie in 0 to
  // n - 1.
  for (int32_t i = 0; i < n; ++i) textos_->Insert_New();
  DString texto;
  if (almacen != nullptr && almacen->GetPrivateProfileString2(texto, seccion, clave)) {
    Vector<DString> palabras(n > 0 ? n : 1, 10);
    if (n > 0 && texto.strchr('"') >= 0) {
      Separa_Con_Comillas(texto, palabras, n);
    } else if (n > 0) {
      texto.Separa_En_Palabras(",", palabras, n, true, texto.GetCodepage());
    }
    bool ninguna = palabras.Count() == 1 && palabras[0] == ",";
    // When the store has an entry with fewer words than n, the remaining places stay empty; the
    // default is used only when there is no entry at all.
    for (int32_t i = 0; !ninguna && i < palabras.Count() && i < n; ++i) (*textos_)[i] = palabras[i];
  } else {
    for (int32_t i = 0; i < n; ++i) (*textos_)[i] = defecto;
  }
  leido = true;
}

DString TVecConfig<DString>::Get(int32_t i) {
  Lee();
  return (*textos_)[i];
}

void TVecConfig<DString>::Set(int32_t i, char const* texto) {
  Lee();
  // The text may belong to the entry about to be replaced, so it is copied first.
  DString copia(texto);
  (*textos_)[i] = copia;
  Guarda();
}

// The entries a, b,c and an empty one are stored as a,"b,c", with the final comma keeping the
// empty place.
void TVecConfig<DString>::Guarda() {
  DString unido;
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0) unido += ',';
    // An entry holding "," (a file name may) goes in double quotes, which file names never hold, so
    // it reads back as one entry; lists without quotes read as they always did.
    bool coma = (*textos_)[i].strchr(',') >= 0;
    if (coma) unido += '"';
    unido += (*textos_)[i];
    if (coma) unido += '"';
  }
  if (almacen != nullptr) almacen->WritePrivateProfileString2(seccion, clave, unido.c_str());
}

// ---- TConfigRecent ----

TConfigRecent::TConfigRecent(bool registra, char const* k, TConfiguracion* a)
    : TVecConfig<DString>(registra, "Files", k, a, kNumRecientes, ""), lista_(kNumRecientes, kNumRecientes) {}

void TConfigRecent::ReadRecents() {
  if (recientes_leidos_) return;
  recientes_leidos_ = true;
  Lee();
  lista_.Clear(true);
  // Blank entries are copied too, so Numero reports the number of places, not of files;
  // ItemVisible tells which are filled.
  for (int32_t i = 0; i < n; ++i) lista_.Add(&(*textos_)[i]);
}

int32_t TConfigRecent::Numero() {
  ReadRecents();
  return lista_.Count();
}

DString const& TConfigRecent::operator[](int32_t i) {
  ReadRecents();
  return lista_[i];
}

bool TConfigRecent::ItemVisible(int32_t i) {
  ReadRecents();
  return lista_.Exists(i) && !lista_[i].IsEmpty();
}

void TConfigRecent::Nuevo_Archivo(DString const& nombre) {
  DString convertido = En_Codepage_Proceso(nombre);
  Nuevo_Archivo(convertido.c_str());
}

void TConfigRecent::Nuevo_Archivo(char const* nombre) {
  ReadRecents();
  // The name may point into an entry of the list, which the shifts below overwrite.
  DString texto(nombre);
  int32_t encontrado = -1;
  for (int32_t i = 0; i < lista_.Count(); ++i) {
    if (lista_[i].Strcmpi(texto.c_str()) == 0) {
      encontrado = i;
      break;
    }
  }
  if (encontrado >= 0) {
    // Moves a known file to the front: with A, B, C, D and C opened again the list becomes C, A,
    // B, D. The spelling already stored is kept, not the one passed in.
    DString guardado = lista_[encontrado];
    for (int32_t i = encontrado; i > 0; --i) lista_[i] = lista_[i - 1];
    lista_[0] = guardado;
    Actu_Menu();
    Guarda_Lista();
    return;
  }
  if (lista_.Count() == 0) return;
  // Runs from the end so that each entry is read before it is overwritten; the oldest one drops
  // out.
  for (int32_t i = lista_.Count() - 1; i > 0; --i) lista_[i] = lista_[i - 1];
  lista_[0] = texto;
  Guarda_Lista();
  Actu_Menu();
}

void TConfigRecent::Saca_Archivo(char const* nombre) {
  ReadRecents();
  DString texto(nombre);
  for (int32_t i = lista_.Count() - 1; i >= 0; --i) {
    if (lista_[i].Strcmpi(texto.c_str()) != 0) continue;
    lista_.Delete_At(i);
    // A blank entry restores the length. With A, B, C and A removed, a list of two would let
    // Guarda_Lista update just the first two places, and C would be stored twice.
    lista_.Insert_New();
    Guarda_Lista();
    return;
  }
}

void TConfigRecent::SetMenu1(HMENU m, int32_t e, int32_t primero) {
  menu = m;
  entero = e;
  primer_id = primero;
  Actu_Menu();
}

void TConfigRecent::Actu_Menu() {
  if (menu == nullptr) return;
  ReadRecents();
  // Removes by command id, which also takes away the "--" placeholder, since it uses the first id.
  // The ids from primer_id up to one per place must therefore belong to this list alone.
  for (int32_t i = 0; i < lista_.Count(); ++i) {
    plat::RemoveMenu(menu, static_cast<uint32_t>(primer_id + i), MF_BYCOMMAND);
  }
  bool alguno = false;
  for (int32_t i = 0; i < lista_.Count(); ++i) {
    // Blank places are skipped but ids and numbers still follow the position, so a command id
    // minus primer_id is the index for operator[].
    if (lista_[i].IsEmpty()) continue;
    DString texto("&");
    texto += Decimal(i + 1);
    texto += ' ';
    texto += TStringNomFitx(lista_[i]).nom_fitx_ext();
    DUString u(texto.c_str(), -1, lista_[i].GetCodepage());
    plat::AppendMenuW(menu, MF_STRING, static_cast<uintptr_t>(primer_id + i), u);
    alguno = true;
  }
  // The placeholder shares the id of place 0, which ItemVisible reports as not visible while it is
  // blank.
  if (!alguno) plat::AppendMenuW(menu, MF_STRING, static_cast<uintptr_t>(primer_id), u"--");
}

// One store write for the whole list rather than one per entry: the stored text is the same.
void TConfigRecent::Guarda_Lista() {
  Lee();
  for (int32_t i = 0; i < n && i < lista_.Count(); ++i) (*textos_)[i] = lista_[i];
  Guarda();
}
