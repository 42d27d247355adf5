#include "engine/gps/nmea_sentence.h"

#include "engine/gps/error_pr.h"

namespace {

int Digito_Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

TNmeaSentence::TNmeaSentence() = default;

TNmeaSentence::TNmeaSentence(char const* tipo) { Make_Sentence(tipo); }

void TNmeaSentence::Make_Sentence(char const* tipo) {
  Type = tipo;
  Out_Fields.Clear(true);
  DString primero("GP");
  primero += tipo;
  Out_Fields.Add(&primero);
}

void TNmeaSentence::Add_Field(char const* campo) {
  DString texto(campo);
  Out_Fields.Add(&texto);
}

uint32_t TNmeaSentence::Checksum(char const* texto, int32_t longitud) {
  if (texto == nullptr) return 0;
  uint32_t x = 0;
  for (int32_t i = 0; (longitud < 0 || i < longitud) && texto[i] != 0; ++i) {
    x ^= static_cast<unsigned char>(texto[i]);
  }
  return x;
}

bool TNmeaSentence::Parse(char const* texto, TErrorPr& error) {
  Fields.Vacia();
  Type.Empty();
  First_Word.Empty();
  Raw.Empty();
  Body.Empty();
  Checksum_Text.Empty();
  Computed_Checksum = 0;
  Checksum_Ok = false;
  numero_campos_ = 0;
  CDString entrada(texto);
  int dolar = entrada.strchr('$');
  if (dolar < 0) {
    error = TErrorPr(true, "Wrong NMEA message. ($ symbol not found)", entrada.c_str());
    return false;
  }
  Raw = entrada.c_str() + dolar + 1;
  Body = Raw;
  Body.Caracter_Final('\r');
  Body.Caracter_Final('\n');
  int asterisco = Body.strchr('*');
  bool con_asterisco = asterisco > 0;
  if (con_asterisco) {
    Checksum_Text = Body.c_str() + asterisco + 1;
    if (Checksum_Text.strlen() > 2) Checksum_Text = Checksum_Text.Mid(0, 2);
    Body.Caracter_Final('*');
  }
  numero_campos_ = Body.Cuenta_Caracter(',') + 1;
  Fields.Lee(Body, ",", 0, true);
  First_Word = Fields[0];
  if (First_Word.strlen() >= 4) {
    Type = First_Word.c_str() + 2;
  } else {
    Type = First_Word;
  }
  if (!con_asterisco) return true;
  if (Checksum_Text.strlen() != 2) {
    Checksum_Text.Empty();
    error = TErrorPr(true, "Error in NMEA message in checksum section", entrada.c_str());
    return false;
  }
  Computed_Checksum = Checksum(Raw.c_str(), asterisco);
  Checksum_Ok = Digito_Hex(Checksum_Text[0]) >= 0 && Digito_Hex(Checksum_Text[1]) >= 0 &&
                static_cast<uint32_t>(Digito_Hex(Checksum_Text[0]) * 16 + Digito_Hex(Checksum_Text[1])) ==
                    Computed_Checksum;
  return true;
}

void TNmeaSentence::Compose(DString& salida) const {
  DString cuerpo;
  for (int32_t i = 0; i < Out_Fields.Count(); ++i) {
    if (i > 0) cuerpo += ',';
    cuerpo += Out_Fields[i];
  }
  DString suma;
  suma.Dsprintf("%02X", Checksum(cuerpo.c_str(), -1));
  salida = "$";
  salida += cuerpo;
  salida += '*';
  salida += suma;
  salida += "\r\n";
}
