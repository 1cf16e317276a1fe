#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/base/app_error.h"
#include "app/http/http_client.h"
#include "core/base/thread_spawner.h"

// The feedback tab's state and its sender: one multipart HTTPS POST per send, made on a
// background thread that also collects the diagnostics it attaches.
namespace brindlepot::app {

inline constexpr std::string_view kFeedbackPath = "/api/feedback";
inline constexpr std::size_t kFeedbackMessageLimit = 5000;  // characters
inline constexpr std::string_view kCollectDiagnosticsFailedText = "couldn’t collect the diagnostics: ";
inline constexpr std::string_view kStartSendingFailedText = "couldn’t start sending: ";
inline constexpr std::string_view kAttachmentTooLargeText = "the attachment is too large; try again without diagnostics";

// The sender's state as the interface reads it.
class FeedbackStatus {
 public:
  enum class Kind : std::uint8_t { Idle, Sending, Sent, Failed };

  static FeedbackStatus idle() { return FeedbackStatus(Kind::Idle, {}); }
  static FeedbackStatus sending() { return FeedbackStatus(Kind::Sending, {}); }
  static FeedbackStatus sent() { return FeedbackStatus(Kind::Sent, {}); }
  // `text` is for the user.
  static FeedbackStatus failed(std::string text) { return FeedbackStatus(Kind::Failed, std::move(text)); }

  Kind kind() const { return kind_; }
  // The failure's text; empty for the other kinds.
  const std::string& text() const { return text_; }

  bool operator==(const FeedbackStatus&) const = default;

 private:
  FeedbackStatus(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
};

// The status behind its lock, shared by the form and its sending threads.
struct FeedbackStatusSlot {
  std::mutex mutex;
  FeedbackStatus value = FeedbackStatus::idle();
};

// Asks the interface to draw a frame soon; called from any thread.
using RepaintRequest = std::function<void()>;

// Where feedback goes: `base_url` + "/api/feedback"; `host` is the name failures mention.
struct FeedbackEndpoint {
  std::string host;
  std::string base_url;
  HttpClientOptions client;

  // The build's feedback service.
  static FeedbackEndpoint deployed();
};

// One submission, as the body carries it.
struct FeedbackSubmission {
  std::string message;
  std::string email;
  std::string summary;
  // The diagnostics archive, when attached.
  std::optional<std::string> archive;
};

// "velnor-" and the number as 16 lower-case hexadecimal digits.
std::string feedback_boundary(std::uint64_t random);

// The multipart/form-data body: message, email, version, platform, summary and, when attached,
// diagnostics.zip, framed by `boundary` with CRLF line ends.
std::string feedback_body(std::string_view boundary, const FeedbackSubmission& submission);

// Draws boundaries from `random` until one appears in no part of the submission, so no value can
// end a part early.
std::string draw_feedback_boundary(const FeedbackSubmission& submission, const std::function<std::uint64_t()>& random);

// Posts the submission. The failure's text is for the user; the HTTP client's error is its cause.
std::expected<void, AppError> post_feedback(const FeedbackEndpoint& endpoint, const FeedbackSubmission& submission,
                                            const std::function<std::uint64_t()>& random);

// What the form needs besides its fields.
struct FeedbackParts {
  FeedbackEndpoint endpoint = FeedbackEndpoint::deployed();
  // The folder whose files the diagnostics archive takes.
  std::function<std::expected<std::filesystem::path, AppError>()> config_folder;
  core::ThreadSpawner spawn_thread = core::system_thread_spawner();
  // The source of boundaries.
  std::function<std::uint64_t()> random;
};

// What one sending thread receives.
struct FeedbackJob {
  FeedbackSubmission submission;
  bool attach_diagnostics = true;
  std::shared_ptr<FeedbackStatusSlot> status;
  RepaintRequest repaint;
  FeedbackEndpoint endpoint;
  std::function<std::expected<std::filesystem::path, AppError>()> config_folder;
  std::function<std::uint64_t()> random;
};

// The sending thread's body: collects the diagnostics when asked (2 MiB of each file), posts,
// stores the outcome over whatever the status holds and asks for a repaint.
void run_feedback_send(FeedbackJob job);

// The feedback tab's state, owned by the interface thread.
class FeedbackForm {
 public:
  explicit FeedbackForm(FeedbackParts parts = {});

  std::string message;
  std::string email;
  bool attach_diagnostics = true;

  // True when the message is not blank and no send is running.
  bool can_send() const;
  // Starts a send of the trimmed message (its first 5000 characters), the trimmed e-mail address
  // and, when attached, the diagnostics; returns at once. Does nothing for a blank message or
  // while a send runs. A thread that cannot be started leaves the status Failed.
  void send(std::string summary, RepaintRequest repaint);
  // Empties the message and sets the status to Idle; a running send later overwrites it.
  void reset();
  FeedbackStatus status() const;
  // Where sends go; the note under the form names its host.
  const FeedbackEndpoint& endpoint() const { return parts_.endpoint; }

 private:
  FeedbackParts parts_;
  std::shared_ptr<FeedbackStatusSlot> status_ = std::make_shared<FeedbackStatusSlot>();
};

}  // namespace brindlepot::app
