// Whole starts of the program through its entry: the updater found on a storage card (the card scan's
// mount table and the program starter set by the test), and screenshots through the window's binding.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/tarvik_app.h"
#include "engine/facade/config.h"
#include "engine/facade/flash_card.h"
#include "platform/desktop_opener.h"
#include "platform/file_system.h"
#include "tests/support/app/tarvik_start_fixture.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Filled by RecordStart through the hook's user pointer. The two lists grow together, one entry
// for each start.
struct Started {
  std::vector<std::string> paths;
  // The application's shutdown flag when the updater was started.
  std::vector<int> shutdownFlags;
  TTarvikApp* app = nullptr;
};

// Stands in for the program starter: it notes the path, launches nothing and returns true. The
// flag must be read here, at the moment of the start, because the application goes on changing
// afterwards; -1 is noted when no application has been registered in `app` yet.
bool RecordStart(void* user, std::string const& path) {
  auto& s = *static_cast<Started*>(user);
  s.paths.push_back(path);
  s.shutdownFlags.push_back(s.app != nullptr ? s.app->shutdownFlag : -1);
  return true;
}

class Updater : public quorv_test::TarvikStartFixture {
 protected:
  void SetUp() override {
    TarvikStartFixture::SetUp();
    mounts_ = quorv_test::NewTempSubdir("updater_mounts");
    card_ = quorv_test::NewTempSubdir("updater_card");
    // The folder is named by the device number, 8:16, which the mount line below repeats. The two
    // must agree for the card to be found as removable.
    fs::create_directories(mounts_ + "/sys/dev/block/8:16");
    ASSERT_TRUE(quorv_test::WriteFileBytes(mounts_ + "/sys/dev/block/8:16/removable", "1\n"));
    // The third field is the device number, the fifth the mount point, so the test's own folder
    // passes for a mounted vfat card.
    ASSERT_TRUE(
        quorv_test::WriteFileBytes(mounts_ + "/mountinfo", "40 22 8:16 / " + card_ + " rw - vfat /dev/sdb rw\n"));
    Set_Flash_Card_Sources_For_Testing((mounts_ + "/mountinfo").c_str(), (mounts_ + "/sys").c_str());
    // The hook keeps the address of started_, so a test may assign a fresh Started to it without
    // setting the hook again.
    plat::Set_Program_Starter_Hook(&RecordStart, &started_);
    updater_ = card_ + "/QUpdater.exe";
  }
  void TearDown() override {
    // Both hooks are global. Left in place, the starter would hold a pointer into a fixture that
    // is gone.
    plat::Set_Program_Starter_Hook(nullptr, nullptr);
    Set_Flash_Card_Sources_For_Testing(nullptr, nullptr);
    TarvikStartFixture::TearDown();
  }
  // The updater with the MD5 of its bytes after them, as coreutils compute it.
  void WriteUpdater(std::string const& body) {
    // The shell takes the 32 hex digits of the digest and puts \x before each pair, so that a
    // digest beginning "d41d" is appended as the bytes D4 1D. The digest is worked out before
    // anything is appended, so it covers the body alone.
    ASSERT_TRUE(quorv_test::WriteFileBytes(updater_, body));
    ASSERT_EQ(quorv_test::RunCommand("/usr/bin/printf \"$(md5sum < '" + updater_ +
                                     "' | cut -c1-32 | sed 's/../\\\\x&/g')\" >> '" + updater_ + "'"),
              0);
    // Sixteen raw bytes, against 64 characters had printf written the escapes out as plain text.
    ASSERT_EQ(fs::file_size(updater_), body.size() + 16);
  }
  // Starts the program with the command line, every box answered with `answer`.
  int Run(char16_t const* line, int answer) {
    // The settings go into the factory's configure function because the application does not exist
    // until Start. In the cases below, answer 6 accepts the updater and 7 declines it.
    started_.app = nullptr;
    quorv_test::TestTarvikFactory::configure = [this, answer](quorv_test::TestTarvikApp& a) {
      started_.app = &a;
      a.messageBoxAnswers.assign(20, answer);
      boxes_ = &a.messageBoxes;
      // Counted when the main page loads, so boxes shown later in the run do not matter.
      a.onMainLoad = [this, &a] { questions_ = Questions(a.messageBoxes); };
    };
    // The log runs on from one start to the next; LogAdded uses this copy to cut off what was
    // there before.
    logBefore_ = quorv_test::Engine_Log_Text();
    // Stays -1 when the main page is never reached, which sets that case apart from 0, no question
    // asked.
    questions_ = -1;
    return Start(line);
  }
  static int Questions(std::vector<std::string> const& boxes) {
    int n = 0;
    // Boxes that do not name the updater are left out of the count.
    for (std::string const& b : boxes) n += b.find("QUpdater.exe") != std::string::npos ? 1 : 0;
    return n;
  }
  std::string LogAdded() {
    std::string const now = quorv_test::Engine_Log_Text();
    // With 200 bytes before and 250 now, the last 50 are returned. A log shorter than before no
    // longer begins with the old text, so it is returned whole.
    return now.size() >= logBefore_.size() ? now.substr(logBefore_.size()) : now;
  }

  std::string mounts_, card_, updater_, logBefore_;
  Started started_;
  std::vector<std::string>* boxes_ = nullptr;
  int questions_ = -1;
};

TEST_F(Updater, AVerifiedUpdaterRunsWhenTheUserAsks) {
  WriteUpdater("#!/bin/sh\necho updating\n");
  EXPECT_EQ(Run(u"", 6), 0);
  ASSERT_EQ(started_.paths.size(), 1u);
  // Compared in canonical form, since the program may spell the same path another way.
  EXPECT_EQ(fs::canonical(started_.paths[0]), fs::canonical(updater_));
  // One start, with the application known (else -1) and its shutdown flag not yet set.
  EXPECT_EQ(started_.shutdownFlags, std::vector<int>{0});
  EXPECT_EQ(life_.Index("main load"), -1) << "the main page never shows";
  EXPECT_TRUE(fs::exists(updater_));
}

TEST_F(Updater, OtherwiseTheProgramStartsAsUsual) {
  struct Case {
    char const* name;
    std::string body;
    // Whether the checksum at the end still matches the bytes before it.
    bool valid;
    char16_t const* line;
    int answer;
    // What the run must show: one question by the time the main page loads, the corruption line in
    // the log, the updater gone from the card.
    bool asked, corrupted, deleted;
  };
  std::vector<Case> const cases = {
      {"declined", "#!/bin/sh\n", true, u"", 7, true, false, false},
      {"a word that only holds UP", "#!/bin/sh\n", true, u"\\data\\GROUP\\a.gpx", 7, true, false, false},
      {"corrupted", "#!/bin/sh\n", false, u"", 6, false, true, false},
      {"shorter than its checksum", "short", false, u"", 6, false, true, false},
      {"after an update", "#!/bin/sh\n", true, u"/UP", 6, false, false, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // Without these resets a "main load" or a start left from the row before would decide this
    // row's checks.
    life_ = quorv_test::TarvikLife();
    started_ = Started();
    if (c.valid) {
      WriteUpdater(c.body);
    } else if (c.body == "short") {
      // Five bytes and no checksum, fewer than the 16 a checksum alone takes.
      ASSERT_TRUE(quorv_test::WriteFileBytes(updater_, c.body));
    } else {
      WriteUpdater(c.body);
      // One byte changed after the checksum was made.
      std::string bytes = quorv_test::ReadFileBytes(updater_);
      // The leading '#' becomes 'X' while length and checksum stay, so only comparing the digest
      // can tell.
      bytes[0] = 'X';
      ASSERT_TRUE(quorv_test::WriteFileBytes(updater_, bytes));
    }
    EXPECT_EQ(Run(c.line, c.answer), 0);
    EXPECT_TRUE(started_.paths.empty());
    EXPECT_NE(life_.Index("main load"), -1);
    EXPECT_EQ(questions_, c.asked ? 1 : 0);
    EXPECT_EQ(LogAdded().find("Qupdate.exe file corrupted") != std::string::npos, c.corrupted);
    EXPECT_EQ(fs::exists(updater_), !c.deleted);
  }
}

// No card holds an updater: nothing is asked.
TEST_F(Updater, NoCardNoQuestion) {
  // The card is mounted but its folder is empty. Answer 6 would accept the updater if a question
  // did come.
  EXPECT_EQ(Run(u"", 6), 0);
  EXPECT_TRUE(started_.paths.empty());
  EXPECT_NE(life_.Index("main load"), -1);
  EXPECT_EQ(questions_, 0);
}

// The screen into the temporary folder, each time a new file of the screen's size.
TEST_F(Updater, ScreenshotsAreBitmapsOfTheScreen) {
  ASSERT_TRUE(quorv_test::HavePeer("identify"));
  std::string const folder = quorv_test::NewTempSubdir("screenshots");
  std::string size;
  quorv_test::TestTarvikFactory::configure = [&](quorv_test::TestTarvikApp& a) {
    a.onMainLoad = [&] {
      a.engine.config->Temporal = plat::InternalName(folder.c_str()).c_str();
      // Run twice, so that the second screenshot has to take the next number instead of
      // overwriting the first.
      a.ExecuteCommand(550, nullptr);
      a.ExecuteCommand(550, nullptr);
    };
  };
  EXPECT_EQ(Start(u""), 0);
  // The window's client, which the double buffer covers.
  size = std::to_string(life_.windowWidth) + "x" + std::to_string(life_.windowHeight);
  for (char const* name : {"screenshot-1.bmp", "screenshot-2.bmp"}) {
    SCOPED_TRACE(name);
    std::string const file = folder + "/" + name;
    ASSERT_TRUE(fs::exists(file));
    std::string const out = quorv_test::TempDir() + "/identify.txt";
    // Prints one line such as "BMP3 240x320" with no newline at its end, so the part after the
    // space can be compared whole.
    ASSERT_EQ(quorv_test::RunCommand("identify -format '%m %wx%h' '" + file + "' > '" + out + "'"), 0);
    std::string const seen = quorv_test::ReadFileBytes(out);
    // "BMP" or "BMP3", by the header's version.
    EXPECT_EQ(seen.substr(0, 3), "BMP") << seen;
    EXPECT_EQ(seen.substr(seen.find(' ') + 1), size) << seen;
  }
  EXPECT_FALSE(fs::exists(folder + "/screenshot-3.bmp"));
}

}  // namespace
