#pragma once

// One NMEA 0183 sentence: split into its fields with its checksum checked, or composed from fields.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/palabras_str.h"
#include "engine/base/vectores.h"

class TErrorPr;

// A short-lived value, made per received line or per sentence to send. The fields point into `Body`,
// so the object is not copied.
class QUORV_API TNmeaSentence {
 public:
  TNmeaSentence();
  // A sentence to compose: `Type` is the type and the first output field "GP" followed by it.
  explicit TNmeaSentence(char const* tipo);
  TNmeaSentence(TNmeaSentence const&) = delete;
  TNmeaSentence& operator=(TNmeaSentence const&) = delete;

  void Make_Sentence(char const* tipo);
  // Splits a received line. Without "$" it fails with "Wrong NMEA message. ($ symbol not found)"; a
  // "*" followed by fewer than two characters fails with "Error in NMEA message in checksum section"
  // (both retryable, the text as detail). A sentence without "*" is accepted unchecked.
  bool Parse(char const* texto, TErrorPr& error);
  // XOR of the first `longitud` bytes (-1 the whole text); 0 for an empty or null text.
  static uint32_t Checksum(char const* texto, int32_t longitud);
  // "$", the output fields joined by ",", "*", the XOR of everything after "$" as two upper-case hex
  // digits, and CR LF.
  void Compose(DString& salida) const;

  // Appends one output field.
  void Add_Field(char const* campo);
  // The received field i, empty outside the sentence.
  CDString Field(int32_t i) const { return Fields[i]; }
  // Every field, the empty ones at the end included.
  int32_t Field_Count() const { return numero_campos_; }
  // A "*" part was present (checked or not).
  bool Has_Checksum() const { return !Checksum_Text.IsEmpty(); }

  // The type without its talker: the first field from its third character when that field has four or
  // more characters ("GPGGA" gives "GGA"), else the whole first field ("D", "d").
  DString Type;
  // The whole first field (talker and type).
  DString First_Word;
  // The text after "$" as received, checksum and line end included.
  DString Raw;
  // The fields of a sentence being composed, the first being talker and type.
  Vector<DString> Out_Fields{20, 20};
  // The text after "$" without the line end and without the "*" part; split in place into `Fields`.
  DString Body;
  // `Body` split at "," with empty fields kept; the count includes the first field.
  TPalabrasStr Fields;
  // The two characters after "*".
  DString Checksum_Text;
  // XOR of the bytes between "$" and "*".
  uint32_t Computed_Checksum = 0;
  // The two hex digits after "*" equal the computed value; false also without "*".
  bool Checksum_Ok = false;

 private:
  // The splitter drops an empty last field ("D,,"), which still counts: one more than the commas.
  int32_t numero_campos_ = 0;
};
