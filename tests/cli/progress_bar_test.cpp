#include "cli/progress_bar.h"

#include <gtest/gtest.h>

#include <sstream>

namespace orvane::cli {
namespace {

using namespace std::chrono_literals;

// A bar on a stream with a clock the test moves.
struct Fixture {
  std::ostringstream terminal;
  std::chrono::steady_clock::time_point now{};
  std::optional<ProgressBar> bar{std::in_place, terminal, [this] { return now; }};
};

TEST(ProgressBar, AQuickRunDrawsNothing) {
  Fixture f;
  for (std::size_t done = 0; done <= 1000; ++done) {
    f.now += 400us;  // the whole run takes 0.4 s
    f.bar->Update(done, 1000);
  }
  f.bar.reset();
  EXPECT_EQ(f.terminal.str(), "");
}

TEST(ProgressBar, ALongRunDrawsAfterHalfASecondAtMostTenTimesASecondAndClearsItsLine) {
  Fixture f;
  f.now += 499ms;
  f.bar->Update(10, 3240);
  EXPECT_EQ(f.terminal.str(), "");
  f.now += 1ms;
  f.bar->Update(1200, 3240);
  const std::string first = "\r[###########-------------------]  37% 1200/3240";
  EXPECT_EQ(f.terminal.str(), first);
  f.now += 99ms;
  f.bar->Update(1300, 3240);  // too soon after the last
  EXPECT_EQ(f.terminal.str(), first);
  f.now += 1ms;
  f.bar->Update(3240, 3240);
  const std::string second = "\r[##############################] 100% 3240/3240";
  EXPECT_EQ(f.terminal.str(), first + second);
  f.bar.reset();
  EXPECT_EQ(f.terminal.str(), first + second + "\r" + std::string(second.size() - 1, ' ') + "\r");
}

TEST(ProgressBar, AShorterLineCoversTheLongerOneBeforeIt) {
  Fixture f;
  f.now += 1s;
  f.bar->Update(10000, 10000);
  f.now += 1s;
  f.bar->Update(0, 0);  // the run done again from the start, its total not known yet
  const std::string out = f.terminal.str();
  const std::string last = out.substr(out.rfind('\r'));
  EXPECT_EQ(last,
            "\r[------------------------------]   0% 0/0" + std::string(8, ' '));  // 10000/10000
}

}  // namespace
}  // namespace orvane::cli
