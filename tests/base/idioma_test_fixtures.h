#pragma once

// Small language files for the language-table tests, written by the tests themselves.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/dustring.h"
#include "engine/base/registra.h"
#include "tests/support/default_codepage.h"
#include "tests/support/test_env.h"

namespace idioma_test {

// UTF-8 text as UTF-16 little-endian bytes (no mark).
inline std::string UTF16(std::string const& utf8) {
  std::string bytes;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = c;
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
    if (extra > 0) cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += 1 + extra;
    auto unidad = [&](uint32_t u) {
      bytes.push_back(static_cast<char>(u & 0xFF));
      bytes.push_back(static_cast<char>(u >> 8));
    };
    if (cp >= 0x10000) {
      unidad(0xD800 + ((cp - 0x10000) >> 10));
      unidad(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unidad(cp);
    }
  }
  return bytes;
}

// A language file: the mark FF FE and the text in UTF-16.
inline std::string Fichero(std::string const& utf8) { return "\xFF\xFE" + UTF16(utf8); }

inline std::string Ruta(std::string const& nombre) { return quorv_test::TempDir() + "/" + nombre; }

inline void Escribe(std::string const& nombre, std::string const& bytes) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta(nombre), bytes));
}

inline void Borra(std::string const& nombre) { std::remove(Ruta(nombre).c_str()); }

// The common log of one test, read back as text.
class LogComun {
 public:
  explicit LogComun(std::string const& nombre) : ruta_(Ruta(nombre)) {
    std::remove(ruta_.c_str());
    registro_ = std::make_unique<TRegistra>(ruta_.c_str(), true, true, true, true);
    TRegistra::Set_Comun(registro_.get());
    registro_->Start();
  }
  ~LogComun() { TRegistra::Set_Comun(nullptr); }
  std::string Texto() const { return quorv_test::ReadFileBytes(ruta_); }
  size_t Cuenta(std::string const& trozo) const {
    std::string t = Texto();
    size_t n = 0;
    for (size_t p = t.find(trozo); p != std::string::npos; p = t.find(trozo, p + 1)) ++n;
    return n;
  }

 private:
  std::string ruta_;
  std::unique_ptr<TRegistra> registro_;
};

// Every test leaves the process code page as it found it: reading the languages section sets it.
class ConCodepage : public ::testing::Test {
 protected:
  void SetUp() override { Borra("idioma.fst"); }

 private:
  quorv_test::DefaultCodepage codepage_{DUString::default_codepage};
};

}  // namespace idioma_test
