// The client as a real process: without a display it says so in one line and names the headless modes;
// `--headless --bot` goes from the boot through the title and a whole offline game back to the title.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct Run {
  int status = -1;
  std::string out;
};

// Runs a shell command line made only of fixed text and the binary's path.
Run Shell(const std::string& command) {
  Run r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buffer{};
  while (fgets(buffer.data(), int(buffer.size()), p))
    r.out += buffer.data();
  const int s = pclose(p);
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return r;
}

const std::string kClient = std::string(RUVO_BINARY_DIR) + "/bin/ruvo";

TEST(ClientProcess, WithoutADisplayItSaysSoInOneLineAndNamesTheHeadlessModes) {
  if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "a console display could open a window here";
  const auto r = Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 '" +
                       kClient + "' 2>&1 >/dev/null");
  EXPECT_EQ(r.status, 1);
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line:\n" << r.out;
  EXPECT_NE(r.out.find("no display"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ruvo-sim"), std::string::npos) << r.out;
}

TEST(ClientProcess, HeadlessBotPlaysFromTheTitleThroughAGameBackToTheTitle) {
  const auto r = Shell("'" + kClient + "' --headless --bot --players 2 --seed 5 2>/dev/null");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("MacTitleScene -> 2 seats, game over after"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("-> MacTitleScene"), std::string::npos) << r.out;
}

}  // namespace
