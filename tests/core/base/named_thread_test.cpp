#include "core/base/named_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>

#include "support/eventually.h"

namespace brindlepot::core {
namespace {

TEST(NamedThread, BodySeesItsFullName) {
  std::string seen;
  {
    auto thread = NamedThread::spawn("brindlepot-discovery-beacon", [&] { seen = current_thread_name(); });
    ASSERT_TRUE(thread.has_value());
    EXPECT_EQ(thread->name(), "brindlepot-discovery-beacon");
  }  // joined here
  EXPECT_EQ(seen, "brindlepot-discovery-beacon");
}

TEST(NamedThread, StopTokenReachesTheBodyAndDestructorJoins) {
  std::atomic<bool> stopped{false};
  {
    auto thread = NamedThread::spawn("velnor-test", [&](std::stop_token stop) {
      while (!stop.stop_requested()) std::this_thread::yield();
      stopped = true;
    });
    ASSERT_TRUE(thread.has_value());
  }
  EXPECT_TRUE(stopped);
}

TEST(NamedThread, ADetachedThreadOutlivesItsHandle) {
  // Shared, since the body may still run after the test's locals are gone.
  auto release = std::make_shared<std::promise<void>>();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  {
    auto thread = NamedThread::spawn("velnor-detached", [gate = release->get_future().share(), finished] {
      gate.wait();
      *finished = true;
    });
    ASSERT_TRUE(thread.has_value());
    thread->detach();
    EXPECT_FALSE(thread->joinable());
  }  // a joining handle would wait here forever, since the body ignores the stop request
  EXPECT_FALSE(*finished);
  release->set_value();
  EXPECT_TRUE(test::eventually([&] { return finished->load(); }));
}

#ifndef _WIN32
TEST(NamedThread, OsNameIsCutAtTheLimitOnACharacterBoundary) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {"velnor-short", "velnor-short"},
      {"123456789012345", "123456789012345"},
      {"brindlepot-discovery-beacon", "brindlepot-disc"},
      {"12345678901234\xC3\xA9", "12345678901234"},  // é would straddle byte 15
  };
  for (const Case& c : cases) EXPECT_EQ(os_thread_name(c.name), c.expected) << c.name;
}
#endif

}  // namespace
}  // namespace brindlepot::core
