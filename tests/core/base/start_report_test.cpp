#include "core/base/start_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/fake_clock.h"

namespace brindlepot::core {
namespace {

using namespace std::chrono_literals;

TEST(StartReportTest, AReportMadeInTimeIsTaken) {
  test::FakeClock clock;
  StartReport<std::string> report;
  auto reporter = report.reporter();
  EXPECT_TRUE(reporter.deliver("window"));
  EXPECT_EQ(report.wait(clock, 3s), "window");
}

TEST(StartReportTest, AfterTheWaitRanOutNoReportIsAccepted) {
  // The fake clock's wait sleeps through the whole limit, as a starter that gave up.
  test::FakeClock clock;
  StartReport<std::string> report;
  auto reporter = report.reporter();
  const Instant start = clock.now();
  EXPECT_EQ(report.wait(clock, 3s), std::nullopt);
  EXPECT_GE(clock.now() - start, 3s);
  EXPECT_FALSE(reporter.deliver("too late"));
}

TEST(StartReportTest, AReporterGoneWithoutAReportEndsTheWaitAtOnce) {
  test::FakeClock clock;
  StartReport<int> report;
  { auto reporter = report.reporter(); }
  const Instant start = clock.now();
  EXPECT_EQ(report.wait(clock, 3s), std::nullopt);
  EXPECT_EQ(clock.now(), start);
}

TEST(StartReportTest, OnlyTheFirstReportCounts) {
  test::FakeClock clock;
  StartReport<int> report;
  auto reporter = report.reporter();
  EXPECT_TRUE(reporter.deliver(1));
  EXPECT_FALSE(reporter.deliver(2));
  EXPECT_EQ(report.wait(clock, 1s), 1);
}

TEST(StartReportTest, AReportFromAnotherThreadWakesTheWaiter) {
  StartReport<int> report;
  std::jthread thread([reporter = report.reporter()]() mutable { reporter.deliver(7); });
  EXPECT_EQ(report.wait(system_clock(), 60s), 7);
}

}  // namespace
}  // namespace brindlepot::core
