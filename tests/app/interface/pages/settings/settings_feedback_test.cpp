// The Send feedback section against the local HTTPS server that the test run starts
// (tests/support/https_test_server.py).
#include <gtest/gtest.h>

#include <string>

#include "app/interface/kit/ui.h"
#include "app/interface/pages/settings/settings_page.h"
#include "app/interface/state/desktop_app.h"
#include "app/support/feedback_test_support.h"
#include "support/fake_os_services.h"
#include "support/https_test_server.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

// Sends a report over real HTTPS, then checks the thanks and the way back to the form.
TEST(SettingsFeedback, ASentReportTurnsIntoThanksAndSendAnotherBringsTheFormBack) {
  auto server = test::find_https_test_server();
  ASSERT_TRUE(server) << server.error();
  // Keeps the sending thread's body until run_all, so the test decides when the request happens.
  test::HeldThreads threads;
  FeedbackParts parts;
  parts.endpoint.host = "127.0.0.1";
  parts.endpoint.base_url = "https://127.0.0.1:" + server->port + "/" + server->owner + "/echo";
  // Lets the client verify the local server against the certificate in the server's folder.
  parts.endpoint.client.ca_file = server->folder / "ca.pem";
  parts.spawn_thread = threads.spawner();

  test::FakeOsServices fakes;
  DesktopApp app;
  app.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
  app.system_services = fakes.lookup();
  app.feedback = FeedbackForm(std::move(parts));
  // Has to follow the assignment above, which replaces the whole form with its choices.
  app.feedback.attach_diagnostics = false;
  auto harness = test::column_harness(
      700, [&app](Ui& ui) { show_settings_section(app, ui, SettingsSection::SendFeedback); });
  harness.frame();
  harness.type_into("w", "feedback-message", "The cursor stops at the edge");
  harness.click("w", "Send feedback");
  // The click has queued the work but sent nothing yet.
  ASSERT_EQ(threads.bodies.size(), 1u);
  // The request is finished when this returns, so the status can be checked without waiting.
  threads.run_all();
  ASSERT_EQ(app.feedback.status(), FeedbackStatus::sent()) << app.feedback.status().text();

  harness.frame();
  EXPECT_TRUE(harness.has("w", "\uE184  Thanks! We got it."));
  EXPECT_TRUE(harness.has("w", "Every message is read. If you left your email, we\u2019ll reply there."));
  EXPECT_FALSE(harness.has("w", "feedback-message"));

  harness.click("w", "Send another");
  harness.frame();
  EXPECT_FALSE(harness.has("w", "\uE184  Thanks! We got it."));
  // The new form starts empty, and an empty message keeps its send button disabled.
  EXPECT_EQ(harness.find("w", "feedback-message").value, "");
  EXPECT_FALSE(harness.find("w", "Send feedback").enabled);
}

}  // namespace
}  // namespace brindlepot::app
