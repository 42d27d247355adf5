/*
 * Checks the conversion of Ogg prompts to WAV, first alone and then as part of the voice store.
 * The converter is compared with oggdec on generated tones and given input it must refuse. The
 * store tests lay out a sounds folder, put a tar archive in its store, run the unpacking and look
 * at what is left in the current folder, where current.ini appears only after a run that
 * succeeded. The inputs are made at run time, so oggenc, oggdec, tar and python3 must be
 * installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/var_config.h"
#include "engine/facade/thread_pitidos.h"
#include "platform/thread.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using quorv_test::ReadFileBytes;
using quorv_test::RunCommand;
using quorv_test::WriteFileBytes;

// Builds a 16-bit PCM WAV in memory, a 44-byte header and then the interleaved samples. Wav(2,
// 22050, 0.5) has 11025 frames of 4 bytes, so 44100 bytes of data and a RIFF size of 44136.
std::string Wav(int canales, int rate, double segundos) {
  // The bytes are taken by shifting, so the file is little-endian on any host.
  auto le32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto le16 = [](std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
  };
  size_t const n = static_cast<size_t>(rate * segundos);
  std::string datos;
  for (size_t i = 0; i < n; ++i) {
    for (int c = 0; c < canales; ++c) {
      // Each channel has its own tone, 330 Hz and then 440 Hz, so swapped channels would show in
      // the comparison. The peak of 9000 stays well inside 16 bits.
      auto const v = static_cast<int16_t>(9000 * std::sin(2 * M_PI * (330.0 + 110 * c) * i / rate));
      le16(datos, static_cast<uint16_t>(v));
    }
  }
  std::string s = "RIFF";
  // The RIFF size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
  // data chunk's head make 36.
  le32(s, static_cast<uint32_t>(36 + datos.size()));
  s += "WAVEfmt ";
  le32(s, 16);
  le16(s, 1);
  le16(s, static_cast<uint32_t>(canales));
  le32(s, static_cast<uint32_t>(rate));
  le32(s, static_cast<uint32_t>(rate * canales * 2));
  le16(s, static_cast<uint32_t>(canales * 2));
  le16(s, 16);
  s += "data";
  le32(s, static_cast<uint32_t>(datos.size()));
  return s + datos;
}

// An Ogg file oggenc makes from a tone.
std::string Ogg(std::string const& carpeta, std::string const& nombre, int canales, int rate) {
  std::string const wav = carpeta + "/" + nombre + ".src.wav";
  std::string const ogg = carpeta + "/" + nombre + ".ogg";
  WriteFileBytes(wav, Wav(canales, rate, 0.5));
  // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(RunCommand("oggenc -Q -o '" + ogg + "' '" + wav + "'"), 0);
  fs::remove(wav);
  return ogg;
}

uint32_t Le32(std::string const& s, size_t o) {
  uint32_t v = 0;
  // Goes from the highest byte down. The cast to uint8_t keeps a byte above 127 from being
  // sign-extended into the upper bits. The caller must make sure that four bytes exist at the
  // offset.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[o + i]);
  return v;
}
uint32_t Le16(std::string const& s, size_t o) { return static_cast<uint8_t>(s[o]) | (static_cast<uint8_t>(s[o + 1]) << 8); }

TEST(OggToWav, MatchesOggdecOnMonoAndStereoAtTwoRates) {
  ASSERT_TRUE(quorv_test::HavePeer("oggenc"));
  ASSERT_TRUE(quorv_test::HavePeer("oggdec"));
  std::string const carpeta = quorv_test::NewTempSubdir("ogg_peer");
  for (int canales : {1, 2}) {
    for (int rate : {22050, 44100}) {
      SCOPED_TRACE(std::to_string(canales) + " " + std::to_string(rate));
      std::string const base = std::string("t").append(std::to_string(canales)).append("_").append(std::to_string(rate));
      std::string const ogg = Ogg(carpeta, base, canales, rate);
      std::string const nuestro = carpeta + "/" + base + ".wav";
      std::string const suyo = carpeta + "/" + base + ".ref.wav";
      ASSERT_EQ(Convert_Ogg_To_Wav(ogg.c_str(), nuestro.c_str()), 1);
      ASSERT_EQ(RunCommand("oggdec -Q -o '" + suyo + "' '" + ogg + "'"), 0);
      std::string const a = ReadFileBytes(nuestro);
      std::string const b = ReadFileBytes(suyo);
      // Guards the fixed header offsets read below.
      ASSERT_GE(a.size(), 44u);
      ASSERT_EQ(a.size(), b.size());
      EXPECT_EQ(a.substr(0, 4), "RIFF");
      EXPECT_EQ(a.substr(8, 8), "WAVEfmt ");
      EXPECT_EQ(a.substr(36, 4), "data");
      EXPECT_EQ(Le16(a, 20), 1u);
      // The 16-bit fields are the channels, the block size and the bits per sample; the 32-bit
      // ones on the next line are the RIFF size, the sample rate, the byte rate and the data size.
      for (size_t o : {22u, 32u, 34u}) EXPECT_EQ(Le16(a, o), Le16(b, o)) << o;
      for (size_t o : {4u, 24u, 28u, 40u}) EXPECT_EQ(Le32(a, o), Le32(b, o)) << o;
      EXPECT_EQ(Le16(a, 22), static_cast<uint32_t>(canales));
      EXPECT_EQ(Le32(a, 40) + 36, Le32(a, 4));
      for (size_t o = 44; o + 1 < a.size(); o += 2) {
        auto const x = static_cast<int16_t>(Le16(a, o));
        auto const y = static_cast<int16_t>(Le16(b, o));
        // A difference of one step is allowed, since two decoders may round the same sample
        // differently.
        ASSERT_LE(std::abs(x - y), 1) << o;
      }
      EXPECT_FALSE(fs::exists(nuestro + ".$$$"));
    }
  }
}

TEST(OggToWav, BadInputAnswersZeroAndLeavesNoFile) {
  std::string const carpeta = quorv_test::NewTempSubdir("ogg_malo");
  std::string const bueno = Ogg(carpeta, "bueno", 1, 22050);
  std::string const texto = ReadFileBytes(bueno);
  WriteFileBytes(carpeta + "/texto.ogg", "this is not an ogg stream at all, only text");
  // Sixty bytes hold the first Ogg page, 58 bytes for Vorbis, and the start of the next, so the
  // stream begins well but its headers never complete.
  WriteFileBytes(carpeta + "/cabeceras.ogg", texto.substr(0, 60));
  WriteFileBytes(carpeta + "/vacio.ogg", "");
  std::string const wav = Wav(1, 22050, 0.1);
  // A valid WAV under an .ogg name: the content decides, not the extension.
  WriteFileBytes(carpeta + "/wav.ogg", wav);
  // The last name, no_hay.ogg, is not created, which covers a missing source.
  for (char const* n : {"texto.ogg", "cabeceras.ogg", "vacio.ogg", "wav.ogg", "no_hay.ogg"}) {
    SCOPED_TRACE(n);
    std::string const destino = carpeta + "/salida.wav";
    EXPECT_EQ(Convert_Ogg_To_Wav((carpeta + "/" + n).c_str(), destino.c_str()), 0);
    EXPECT_FALSE(fs::exists(destino));
    EXPECT_FALSE(fs::exists(destino + ".$$$"));
  }
  // A target that cannot be made.
  EXPECT_EQ(Convert_Ogg_To_Wav(bueno.c_str(), (carpeta + "/no/such/folder/x.wav").c_str()), 0);
}

// ---- The voice-prompt store ----

struct Almacen {
  std::string raiz;     // the program folder of the case
  std::string sonidos;  // its symbols/sounds
  // Where the archive is unpacked and current.ini is written.
  std::string actual;
};

// The current folder starts with an old prompt, which a successful run must remove, and with a
// subfolder, which it must leave alone.
Almacen Prepara(std::string const& nombre) {
  Almacen a;
  a.raiz = quorv_test::NewTempSubdir("voz_" + nombre);
  a.sonidos = a.raiz + "/symbols/sounds";
  a.actual = a.sonidos + "/current";
  fs::create_directories(a.actual + "/keep_folder");
  fs::create_directories(a.sonidos + "/store");
  WriteFileBytes(a.actual + "/viejo.wav", "old prompt");
  return a;
}

// A tar archive of the given files made by GNU tar (gzip when asked) in the store.
void Tar(Almacen const& a, std::string const& archivo, std::vector<std::string> const& oggs, bool gzip) {
  // The source folder carries the archive's name, so two archives of one case do not mix their
  // files.
  std::string const fuente = a.raiz + "/fuente_" + archivo;
  fs::create_directories(fuente);
  std::string lista;
  for (std::string const& o : oggs) {
    Ogg(fuente, o, 1, 22050);
    lista += " '" + o + ".ogg'";
  }
  // A member that is not a prompt, to show that other files are unpacked too.
  WriteFileBytes(fuente + "/readme.txt", "voice");
  lista += " readme.txt";
  // With -C the members are stored under their bare names, without the path of the source folder.
  ASSERT_EQ(RunCommand("tar -C '" + fuente + "' " + (gzip ? "-czf" : "-cf") + " '" + a.sonidos + "/store/" + archivo +
                       "'" + lista),
            0);
}

// Calls the unpacking directly on the test's thread. The key joins code and voice with a
// backslash, as in es\1. The error text is the result, and success comes back through ok.
DString Corre(Almacen const& a, char const* codigo, int voz, bool* ok) {
  TDatosCurrentSound d;
  d.Carpeta = a.sonidos.c_str();
  d.Codigo = codigo;
  d.Voz = voz;
  d.Clave.Dsprintf("%s\\%d", codigo, voz);
  d.Hilo_Llamante = plat::CurrentThreadId();
  DString error;
  TMonitorProc monitor;
  *ok = Process_Current_Sound(&d, error, &monitor);
  return error;
}

TEST(VoiceStore, TheVoiceOrItsFallbacksUnpackAndConvert) {
  ASSERT_TRUE(quorv_test::HavePeer("oggenc"));
  struct Caso {
    char const* nombre;
    char const* codigo;
    int voz;
    std::vector<std::string> archivos;  // made in the store; ".gz" in the name: gzip
    // The key expected in current.ini. It is the one requested, not that of the archive used: when
    // French is asked for and en1.tar is unpacked, the file still says fr\1.
    char const* clave;
  } const casos[] = {
      {"propia", "es", 1, {"es1.tar", "es0.tar"}, "es\\1"},
      {"otra", "es", 1, {"es0.tar"}, "es\\1"},
      {"otra0", "es", 0, {"es1.tar"}, "es\\0"},
      {"ingles", "fr", 1, {"en1.tar"}, "fr\\1"},
      {"gzip", "en", 1, {"en1.tar.gz"}, "en\\1"},
  };
  // The first archive of each case is the one that must be chosen: the requested voice, else the
  // other voice of that language, else English. With es1 and es0 both in the store, a request for
  // voice 1 takes es1.
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    Almacen const a = Prepara(c.nombre);
    for (std::string const& f : c.archivos) {
      bool const gz = f.find(".gz") != std::string::npos;
      // The .gz ending is dropped from the name, so en1.tar.gz is stored as en1.tar with gzip data
      // inside and the compression has to be found from the content. The prompts start with en1 or
      // the like, which shows afterwards which archive was unpacked.
      Tar(a, gz ? f.substr(0, f.size() - 3) : f, {f.substr(0, 3) + "_uno", f.substr(0, 3) + "_dos"}, gz);
    }
    bool ok = false;
    DString const error = Corre(a, c.codigo, c.voz, &ok);
    ASSERT_TRUE(ok) << error.c_str();
    std::string const esperado = c.archivos[0].substr(0, 3);
    EXPECT_FALSE(fs::exists(a.actual + "/viejo.wav"));
    EXPECT_TRUE(fs::is_directory(a.actual + "/keep_folder"));
    EXPECT_TRUE(fs::exists(a.actual + "/readme.txt"));
    for (char const* n : {"_uno", "_dos"}) {
      std::string const wav = a.actual + "/" + esperado + n + ".wav";
      ASSERT_TRUE(fs::exists(wav)) << wav;
      EXPECT_EQ(ReadFileBytes(wav).substr(0, 4), "RIFF");
      // A converted prompt leaves only its WAV.
      EXPECT_FALSE(fs::exists(a.actual + "/" + esperado + n + ".ogg"));
    }
    EXPECT_EQ(ReadFileBytes(a.actual + "/current.ini"), std::string(c.clave) + "\n");
  }
}

TEST(VoiceStore, FailuresAnswerFalseAndLeaveNoCurrentIni) {
  ASSERT_TRUE(quorv_test::HavePeer("oggenc"));
  {
    Almacen const a = Prepara("ninguno");
    // Starts as true, so that the false checked below must come from the call.
    bool ok = true;
    EXPECT_STREQ(Corre(a, "es", 1, &ok).c_str(), "No sounds files");
    EXPECT_FALSE(ok);
    EXPECT_FALSE(fs::exists(a.actual + "/current.ini"));
  }
  {
    // A damaged prompt keeps its file and leaves no WAV; the good one is converted.
    Almacen const a = Prepara("danado");
    std::string const fuente = a.raiz + "/fuente";
    fs::create_directories(fuente);
    Ogg(fuente, "bien", 1, 22050);
    // Begins with the Ogg page signature, so it fails in the stream and not at the first four
    // bytes.
    WriteFileBytes(fuente + "/mal.ogg", "OggS but nothing else of a stream");
    ASSERT_EQ(RunCommand("tar -C '" + fuente + "' -cf '" + a.sonidos + "/store/es1.tar' bien.ogg mal.ogg"), 0);
    bool ok = true;
    EXPECT_STREQ(Corre(a, "es", 1, &ok).c_str(), "Cannot convert mal.ogg");
    // One bad prompt fails the whole run, even though the other was converted.
    EXPECT_FALSE(ok);
    EXPECT_TRUE(fs::exists(a.actual + "/mal.ogg"));
    EXPECT_FALSE(fs::exists(a.actual + "/mal.wav"));
    EXPECT_TRUE(fs::exists(a.actual + "/bien.wav"));
    EXPECT_FALSE(fs::exists(a.actual + "/current.ini"));
  }
  for (bool cortado : {false, true}) {
    // A header whose checksum is wrong, and an archive cut short.
    SCOPED_TRACE(cortado);
    Almacen const a = Prepara(cortado ? "cortado" : "checksum");
    Tar(a, "es1.tar", {"uno"}, false);
    std::string const archivo = a.sonidos + "/store/es1.tar";
    std::string bytes = ReadFileBytes(archivo);
    if (cortado) {
      // 700 bytes keep the whole 512-byte header of the first member but only 188 bytes of its
      // data.
      bytes.resize(700);
    } else {
      // Offset 148 is the start of the checksum field in a tar header. The byte is replaced by
      // another octal digit, so the field can still be read as a number but no longer matches.
      bytes[148] = bytes[148] == '1' ? '2' : '1';
    }
    WriteFileBytes(archivo, bytes);
    bool ok = true;
    Corre(a, "es", 1, &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(fs::exists(a.actual + "/current.ini"));
  }
}

TEST(VoiceStore, HostileMemberNamesLandInsideTheCurrentFolder) {
  Almacen const a = Prepara("hostil");
  std::string const script = a.raiz + "/hostil.py";
  // Python's tarfile writes the names as given, while GNU tar would strip the leading parts by
  // default. Each member holds its own full name as content, so a file found later can be matched
  // to its member.
  WriteFileBytes(script,
                 "import io, sys, tarfile\n"
                 "t = tarfile.open(sys.argv[1], 'w')\n"
                 "for name in ['../fuera.txt', '/abs/absoluto.txt', 'sub/dir/hondo.txt']:\n"
                 "    data = name.encode()\n"
                 "    info = tarfile.TarInfo(name); info.size = len(data)\n"
                 "    t.addfile(info, io.BytesIO(data))\n"
                 "link = tarfile.TarInfo('enlace.txt'); link.type = tarfile.SYMTYPE; link.linkname = '/etc/passwd'\n"
                 "t.addfile(link)\n"
                 "t.close()\n");
  ASSERT_EQ(RunCommand("python3 '" + script + "' '" + a.sonidos + "/store/en1.tar'"), 0);
  bool ok = false;
  DString const error = Corre(a, "en", 1, &ok);
  ASSERT_TRUE(ok) << error.c_str();
  // Only the last part of each name is used: sub/dir/hondo.txt becomes hondo.txt, directly in the
  // current folder.
  EXPECT_EQ(ReadFileBytes(a.actual + "/fuera.txt"), "../fuera.txt");
  EXPECT_EQ(ReadFileBytes(a.actual + "/absoluto.txt"), "/abs/absoluto.txt");
  EXPECT_EQ(ReadFileBytes(a.actual + "/hondo.txt"), "sub/dir/hondo.txt");
  EXPECT_FALSE(fs::exists(a.sonidos + "/fuera.txt"));
  // Both checks are needed, as exists follows a link to its target and is_symlink looks at the
  // link itself.
  EXPECT_FALSE(fs::is_symlink(a.actual + "/enlace.txt"));
  EXPECT_FALSE(fs::exists(a.actual + "/enlace.txt"));
}

TEST(VoiceStore, UpdateDoesNothingWhenTheKeyIsInPlaceAndUnpacksOtherwise) {
  ASSERT_TRUE(quorv_test::HavePeer("oggenc"));
  // Update_Current_Sound takes no folder, so this test works in the program's own sounds folder
  // and first clears what an earlier test may have left.
  std::string const sonidos = quorv_test::TempDir() + "/symbols/sounds";
  std::string const actual = sonidos + "/current";
  fs::remove_all(actual);
  fs::create_directories(actual);
  fs::create_directories(sonidos + "/store");
  Num_Idioma_Setting() = 0;
  WriteFileBytes(actual + "/current.ini", "en\\1\n");
  // This file must go even when the key matches and nothing is unpacked.
  WriteFileBytes(actual + "/blankfile", "");
  // A marker: it survives while the key matches and disappears once the store is unpacked.
  WriteFileBytes(actual + "/marca.wav", "kept");
  EXPECT_TRUE(Update_Current_Sound());
  EXPECT_FALSE(fs::exists(actual + "/blankfile"));
  EXPECT_TRUE(fs::exists(actual + "/marca.wav"));
  // Another key: the store is unpacked by the slow process.
  WriteFileBytes(actual + "/current.ini", "es\\1\n");
  // Filled by hand because Prepara would make a new root; Tar needs raiz only for its source files
  // and sonidos for the store.
  Almacen a;
  a.raiz = quorv_test::NewTempSubdir("voz_update");
  a.sonidos = sonidos;
  a.actual = actual;
  Tar(a, "en1.tar", {"hola"}, false);
  EXPECT_TRUE(Update_Current_Sound());
  EXPECT_FALSE(fs::exists(actual + "/marca.wav"));
  EXPECT_TRUE(fs::exists(actual + "/hola.wav"));
  EXPECT_EQ(ReadFileBytes(actual + "/current.ini"), "en\\1\n");
}

}  // namespace
