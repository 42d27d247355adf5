// The wide command line made from main's arguments, and its UTF-8 decoding against Python's decoder
// with the "replace" rule (which follows the Unicode standard's maximal-subpart practice).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_line.h"
#include "tests/support/test_env.h"

namespace {

std::string Hex(std::u16string const& s) {
  std::string out;
  char buf[8];
  for (char16_t u : s) {
    snprintf(buf, sizeof buf, "%04x ", static_cast<unsigned>(u));
    out += buf;
  }
  return out;
}

std::string HexBytes(std::string const& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    snprintf(buf, sizeof buf, "%02x", c);
    out += buf;
  }
  return out;
}

// Python's UTF-16 units of the bytes decoded with replacement, as the same hex text.
std::string PythonDecoded(std::string const& bytes) {
  std::string const out = quorv_test::TempDir() + "/decoded.txt";
  std::string const cmd = "python3 -c \"import sys; b=bytes.fromhex('" + HexBytes(bytes) +
                          "'); t=b.decode('utf-8','replace').encode('utf-16-le'); "
                          "sys.stdout.write(''.join('%04x ' % (t[i] | t[i+1]<<8) for i in range(0,len(t),2)))\" > " +
                          out;
  if (quorv_test::RunCommand(cmd) != 0) return "python failed";
  return quorv_test::ReadFileBytes(out);
}

TEST(CommandLine, ArgumentsJoinedWithBlanksAndQuoted) {
  struct Case {
    std::vector<char const*> args;
    std::u16string line;
  };
  std::vector<Case> const cases = {
      {{"TarvikApp"}, u""},
      {{"TarvikApp", "/reloadmenu"}, u"/reloadmenu"},
      {{"TarvikApp", "a.gpx", "/compileskins"}, u"a.gpx /compileskins"},
      {{"TarvikApp", "my track.gpx", "x"}, u"\"my track.gpx\" x"},
      {{"TarvikApp", "", "x"}, u" x"},
      {{"TarvikApp", "Andorra la Vella €.gpx"}, u"\"Andorra la Vella \u20ac.gpx\""},
      {{"TarvikApp", "\xF0\x9F\x97\xBA"}, u"\U0001F5FA"},
      {{"TarvikApp", "caf\xE9", "ok"}, u"caf\uFFFD ok"},
  };
  for (Case const& c : cases) {
    std::u16string const got = plat::CommandLineFromArguments(static_cast<int>(c.args.size()), c.args.data());
    EXPECT_EQ(Hex(got), Hex(c.line)) << c.args.back();
  }
}

// Every kind of ill-formed sequence, and the valid text around it kept whole.
TEST(CommandLine, InvalidBytesBecomeReplacementsAsPythonDecodesThem) {
  ASSERT_TRUE(quorv_test::HavePeer("python3"));
  std::vector<std::string> const inputs = {
      "plain ascii",
      "\xC3\xA9t\xC3\xA9",              // two-byte forms
      "\xE2\x82\xAC \xF0\x9F\x98\x80",  // three- and four-byte forms
      "a\x80" "b",                      // lone continuation byte
      "\xC0\xAF",                       // overlong '/'
      "\xE0\x80\xAF",                   // overlong three-byte form
      "\xED\xA0\x80",                   // a surrogate written in UTF-8
      "\xF4\x90\x80\x80",               // beyond U+10FFFF
      "\xF5\x80",                       // a lead byte no form has
      "\xE2\x82",                       // cut short at the end
      "\xE2\x82x",                      // cut short by an ASCII byte
      "\xF0\x9F\x98",                   // four-byte form cut short
      "\xFF\xFE/compileskins",          // the flag after garbage
      std::string("nul\0inside", 10),
  };
  for (std::string const& in : inputs) {
    std::u16string const got = plat::Utf16FromUtf8(in.data(), in.size());
    EXPECT_EQ(Hex(got), PythonDecoded(in)) << HexBytes(in);
  }
}

}  // namespace
