/*
 * Checks how feedback is put into a multipart body and how the form moves between idle, sending,
 * sent and failed, without a server. The body and boundary tests call plain functions with fixed
 * numbers in place of random ones. The form tests hold the sending thread's body back in
 * `HeldThreads`, so a test can look at the state while a send is pending and then finish it with
 * `run_all`.
 */
#include "app/support/feedback_form.h"

#include <gtest/gtest.h>

#include <atomic>

#include "core/base/app_version.h"
#include "core/base/path_display.h"
#include "feedback_test_support.h"
#include "support/file_util.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

const std::string kVersion(core::kAppVersion);

TEST(FeedbackBody, IsPinnedByteForByteWithAndWithoutTheArchive) {
  FeedbackSubmission submission{"hello\nthere", "", "Velnor 0.1.49\nState: Running\n", std::nullopt};
  // The empty email still gets its part: the blank line that ends the headers is followed directly
  // by the line break before the next delimiter.
  const std::string text_parts =
      "--velnor-0123456789abcdef\r\n"
      "Content-Disposition: form-data; name=\"message\"\r\n\r\nhello\nthere\r\n"
      "--velnor-0123456789abcdef\r\n"
      "Content-Disposition: form-data; name=\"email\"\r\n\r\n\r\n"
      "--velnor-0123456789abcdef\r\n"
      "Content-Disposition: form-data; name=\"version\"\r\n\r\n" + kVersion + "\r\n"
      "--velnor-0123456789abcdef\r\n"
      "Content-Disposition: form-data; name=\"platform\"\r\n\r\nwindows\r\n"
      "--velnor-0123456789abcdef\r\n"
      "Content-Disposition: form-data; name=\"summary\"\r\n\r\nVelnor 0.1.49\nState: Running\n\r\n";
  const std::string end = "--velnor-0123456789abcdef--\r\n";
  EXPECT_EQ(feedback_body("velnor-0123456789abcdef", submission), text_parts + end);

  // The explicit length 15 keeps the zero byte and what follows it. The bytes also hold a line
  // break followed by two dashes, which must pass through unescaped.
  submission.archive = std::string("PK\x03\x04\0\r\n-- bytes", 15);
  EXPECT_EQ(feedback_body("velnor-0123456789abcdef", submission),
            text_parts +
                "--velnor-0123456789abcdef\r\n"
                "Content-Disposition: form-data; name=\"diagnostics\"; filename=\"diagnostics.zip\"\r\n"
                "Content-Type: application/zip\r\n\r\n" +
                *submission.archive + "\r\n" + end);
}

TEST(FeedbackBoundary, HasSixteenLowerCaseDigitsWithLeadingZerosKept) {
  struct Case {
    std::uint64_t random;
    const char* boundary;
  };
  // Padding is to 16 digits: 0xabc becomes thirteen zeros and "abc".
  const Case cases[] = {
      {0, "velnor-0000000000000000"},
      {0xabc, "velnor-0000000000000abc"},
      {0x0123456789ABCDEFull, "velnor-0123456789abcdef"},
      {~0ull, "velnor-ffffffffffffffff"},
  };
  for (const Case& c : cases) EXPECT_EQ(feedback_boundary(c.random), c.boundary) << c.random;
}

TEST(FeedbackBoundary, IsDrawnAgainWhileAPartHoldsIt) {
  FeedbackSubmission submission{"quoting --velnor-0000000000000001 here", "", "", std::nullopt};
  // The first draw, 1, gives a boundary that the message already quotes, so it is rejected and 2
  // is taken.
  EXPECT_EQ(draw_feedback_boundary(submission, test::numbers({1, 2})), "velnor-0000000000000002");
  submission.message = "plain";
  // The archive's bytes are searched as well: 1 and 2 both occur there, so the third draw wins.
  submission.archive = "velnor-0000000000000001velnor-0000000000000002";
  EXPECT_EQ(draw_feedback_boundary(submission, test::numbers({1, 2, 3})), "velnor-0000000000000003");
}

// A form whose sending threads the test runs itself, posting to a port where nothing listens.
class FeedbackFormTest : public ::testing::Test {
 protected:
  FeedbackParts parts() {
    FeedbackParts parts;
    parts.endpoint.host = "127.0.0.1";
    // The connection goes to this address, while `host` is the name that appears in the error
    // text.
    parts.endpoint.base_url = "https://127.0.0.1:1";
    parts.config_folder = [this]() -> std::expected<std::filesystem::path, AppError> { return folder_; };
    parts.spawn_thread = threads_.spawner();
    parts.random = test::numbers({7});
    return parts;
  }
  RepaintRequest counting_repaint() {
    return [this] { ++repaints_; };
  }

  test::TempDir dir_;
  // Built from `dir_`, so it must stay declared after it; members are initialised in declaration
  // order.
  std::filesystem::path folder_ = dir_ / "config";
  test::HeldThreads threads_;
  std::atomic<int> repaints_{0};
};

TEST_F(FeedbackFormTest, ABlankMessageCannotBeSent) {
  FeedbackForm form(parts());
  EXPECT_FALSE(form.can_send());
  // U+3000, the ideographic space, counts as blank along with the ASCII white space.
  form.message = " \n\t\u3000 \r\n";
  EXPECT_FALSE(form.can_send());
  // `send` applies the same rule itself, so a caller that ignores `can_send` starts no thread and
  // leaves the status idle.
  form.send("summary", counting_repaint());
  EXPECT_TRUE(threads_.bodies.empty());
  EXPECT_EQ(form.status(), FeedbackStatus::idle());
  form.message = "  x ";
  EXPECT_TRUE(form.can_send());
}

TEST_F(FeedbackFormTest, ASecondSendWhileSendingDoesNothing) {
  FeedbackForm form(parts());
  form.message = "first";
  form.send("summary", counting_repaint());
  // The status changes inside `send`, before the thread's body has run; that is what blocks the
  // second attempt.
  EXPECT_EQ(form.status(), FeedbackStatus::sending());
  EXPECT_FALSE(form.can_send());
  form.send("summary", counting_repaint());
  EXPECT_EQ(threads_.bodies.size(), 1u);
}

TEST_F(FeedbackFormTest, AResetDuringASendIsOverwrittenByItsOutcome) {
  FeedbackForm form(parts());
  form.message = "hello";
  form.email = "me@example.org";
  form.attach_diagnostics = false;
  form.send("summary", counting_repaint());
  // A reset clears the message and the status but keeps the email and the attachment choice. It
  // does not cancel the pending send, whose outcome later replaces the idle status.
  form.reset();
  EXPECT_EQ(form.status(), FeedbackStatus::idle());
  EXPECT_EQ(form.message, "");
  EXPECT_EQ(form.email, "me@example.org");
  EXPECT_FALSE(form.attach_diagnostics);

  threads_.run_all();
  const FeedbackStatus status = form.status();
  ASSERT_EQ(status.kind(), FeedbackStatus::Kind::Failed);
  EXPECT_TRUE(status.text().starts_with("couldn’t reach 127.0.0.1 (")) << status.text();
  EXPECT_TRUE(status.text().ends_with("); check the internet connection")) << status.text();
  EXPECT_EQ(repaints_, 1);
}

TEST_F(FeedbackFormTest, ARefusedThreadLeavesSendingWithTheSystemsText) {
  auto refusing = parts();
  // Stands for a system that has no thread to give. The body never runs, so `send` itself has to
  // leave the sending state.
  refusing.spawn_thread = [](std::string, std::move_only_function<void()>) -> std::expected<core::NamedThread, std::error_code> {
    return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  FeedbackForm form(std::move(refusing));
  form.message = "hello";
  form.send("summary", counting_repaint());
  EXPECT_EQ(form.status(),
            FeedbackStatus::failed("couldn’t start sending: " +
                                   std::make_error_code(std::errc::resource_unavailable_try_again).message()));
  EXPECT_TRUE(form.can_send()) << "a new attempt is possible";
}

TEST_F(FeedbackFormTest, AnArchiveFailureIsReportedWholeAndSendsNothing) {
  // A file where the configuration folder should be: the folder cannot be made.
  test::write_file(folder_, "not a folder");
  auto counted = parts();
  std::atomic<int> boundaries{0};
  // Counts draws of random numbers. Zero at the end shows that the archive is built before a
  // boundary is drawn, so its failure stops the send earlier.
  counted.random = [&boundaries] {
    ++boundaries;
    return std::uint64_t{7};
  };
  FeedbackForm form(std::move(counted));
  form.message = "hello";
  form.send("summary", counting_repaint());
  threads_.run_all();
  const FeedbackStatus status = form.status();
  ASSERT_EQ(status.kind(), FeedbackStatus::Kind::Failed);
  const std::string context = "couldn’t collect the diagnostics: could not create " + core::path_display(folder_) + ": ";
  EXPECT_TRUE(status.text().starts_with(context)) << status.text();
  EXPECT_GT(status.text().size(), context.size()) << "the system's text follows";
  EXPECT_EQ(boundaries, 0) << "no request was assembled";
  // A failure asks for a repaint too, exactly once.
  EXPECT_EQ(repaints_, 1);
}

}  // namespace
}  // namespace brindlepot::app
