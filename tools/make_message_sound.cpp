// Writes the message-box sound: a short falling two-tone chime as a 16-bit mono PCM WAV file, which
// the program plays when a message box needs the user's attention (the unplugged-power message).
//
//   make_message_sound <output.wav>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
// Two tones, each with a soft start and a decaying end, so that no click is heard.
struct Tone {
  double hertz;
  double seconds;
};
constexpr Tone kTones[] = {{880.0, 0.16}, {659.25, 0.24}};
constexpr double kLevel = 0.45;
constexpr double kAttack = 0.005;

void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}
void PutText(std::vector<uint8_t>& out, char const* t) {
  for (; *t != 0; ++t) out.push_back(static_cast<uint8_t>(*t));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_message_sound <output.wav>\n");
    return 2;
  }
  std::vector<int16_t> samples;
  for (Tone const& t : kTones) {
    int const n = static_cast<int>(t.seconds * kRate);
    for (int i = 0; i < n; ++i) {
      double const s = static_cast<double>(i) / kRate;
      double const attack = s < kAttack ? s / kAttack : 1.0;
      double const decay = std::exp(-4.0 * s / t.seconds);
      double const v = kLevel * attack * decay * std::sin(2 * kPi * t.hertz * s);
      samples.push_back(static_cast<int16_t>(std::lround(v * 32767)));
    }
  }
  uint32_t const data = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  PutText(out, "RIFF");
  Put32(out, 36 + data);
  PutText(out, "WAVE");
  PutText(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kRate);
  Put32(out, kRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  PutText(out, "data");
  Put32(out, data);
  for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
  FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  bool const ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (std::fclose(f) != 0 || !ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
