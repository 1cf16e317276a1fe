/*
 * Sends the user's feedback as one multipart POST from a background thread and reports the result
 * through a status slot guarded by a mutex. The form marks the slot as sending, copies its fields
 * and its parts into a job and hands that job to a new thread. The thread may build a diagnostics
 * archive, draws a boundary absent from the user's content, posts the body, stores the outcome and
 * then asks for a repaint. The form and the thread share the slot through a shared pointer, and
 * the interface reads it by copy.
 */
#include "app/support/feedback_form.h"

#include <array>
#include <random>
#include <utility>

#include "app/paths/config_folder.h"
#include "app/support/diagnostics_archive.h"
#include "core/base/app_version.h"
#include "core/base/hex.h"
#include "core/base/utf8.h"
#include "core/deployment.h"

namespace brindlepot::app {
namespace {

constexpr std::string_view kCrlf = "\r\n";
constexpr std::string_view kPlatformName = "windows";
constexpr std::string_view kFeedbackThreadName = "velnor-feedback";
constexpr long kPayloadTooLarge = 413;

// Leaves the header line open after the closing quote, so the caller can add a parameter such as
// the file name before ending the line.
void append_part_head(std::string& body, std::string_view boundary, std::string_view name) {
  body += "--";
  body += boundary;
  body += kCrlf;
  body += "Content-Disposition: form-data; name=\"";
  body += name;
  body += '"';
}

void append_text_part(std::string& body, std::string_view boundary, std::string_view name, std::string_view value) {
  append_part_head(body, boundary, name);
  // The first CRLF ends the header line and the second is the blank line that separates headers
  // from content. The CRLF after the value belongs to the next delimiter, not to the value.
  body += kCrlf;
  body += kCrlf;
  body += value;
  body += kCrlf;
}

std::uint64_t system_random() {
  std::random_device device;
  // The cast comes before the shift because shifting a 32-bit value by 32 is undefined.
  return (static_cast<std::uint64_t>(device()) << 32) ^ static_cast<std::uint64_t>(device());
}

void store(FeedbackStatusSlot& slot, FeedbackStatus status) {
  const std::lock_guard lock(slot.mutex);
  slot.value = std::move(status);
}

AppError unreachable(const FeedbackEndpoint& endpoint, HttpError error) {
  // The message is read here, before the next statement moves `error` into the result as its
  // cause.
  std::string text = "couldn’t reach " + endpoint.host + " (" + error.message() + "); check the internet connection";
  return AppError(std::move(text), std::move(error));
}

}  // namespace

FeedbackEndpoint FeedbackEndpoint::deployed() {
  FeedbackEndpoint endpoint;
  endpoint.host = std::string(core::kFeedbackHost);
  endpoint.base_url = "https://" + endpoint.host;
  return endpoint;
}

std::string feedback_boundary(std::uint64_t random) {
  std::array<std::uint8_t, 8> bytes{};
  // Takes the highest byte first: shifts run from 56 for i = 0 down to 0 for i = 7, so the number
  // 1 becomes "velnor-0000000000000001".
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(random >> (56 - 8 * i));
  return "velnor-" + core::to_hex(bytes);
}

std::string feedback_body(std::string_view boundary, const FeedbackSubmission& submission) {
  std::string body;
  // The extra 1024 bytes are room for the boundaries and headers. This is only a size hint; the
  // string still grows if more is needed.
  body.reserve(submission.message.size() + submission.email.size() + submission.summary.size() +
               (submission.archive ? submission.archive->size() : 0) + 1024);
  append_text_part(body, boundary, "message", submission.message);
  append_text_part(body, boundary, "email", submission.email);
  append_text_part(body, boundary, "version", core::kAppVersion);
  append_text_part(body, boundary, "platform", kPlatformName);
  append_text_part(body, boundary, "summary", submission.summary);
  if (submission.archive) {
    append_part_head(body, boundary, "diagnostics");
    body += "; filename=\"diagnostics.zip\"";
    body += kCrlf;
    body += "Content-Type: application/zip";
    body += kCrlf;
    body += kCrlf;
    body += *submission.archive;
    body += kCrlf;
  }
  // The two dashes after the boundary mark the end of the whole body; without them a parser would
  // expect another part.
  body += "--";
  body += boundary;
  body += "--";
  body += kCrlf;
  return body;
}

std::string draw_feedback_boundary(const FeedbackSubmission& submission, const std::function<std::uint64_t()>& random) {
  // There is no limit on tries, so `random` must be able to yield a different number after a
  // clash.
  for (;;) {
    std::string boundary = feedback_boundary(random());
    const auto holds = [&](std::string_view value) { return value.find(boundary) != std::string_view::npos; };
    // The version and platform parts are fixed texts that hold no "velnor-" and 16 digits.
    if (!holds(submission.message) && !holds(submission.email) && !holds(submission.summary) &&
        !(submission.archive && holds(*submission.archive))) {
      return boundary;
    }
  }
}

std::expected<void, AppError> post_feedback(const FeedbackEndpoint& endpoint, const FeedbackSubmission& submission,
                                            const std::function<std::uint64_t()>& random) {
  // The body and the content-type header must carry this same boundary, or the server cannot split
  // the parts.
  const std::string boundary = draw_feedback_boundary(submission, random);
  const std::string body = feedback_body(boundary, submission);
  const std::array<std::string, 2> headers = {
      "content-type: multipart/form-data; boundary=" + boundary,
      "x-velnor-version: " + std::string(core::kAppVersion),
  };
  auto client = HttpClient::create(endpoint.client);
  if (!client) return std::unexpected(unreachable(endpoint, std::move(client).error()));
  auto response = client->post(endpoint.base_url + std::string(kFeedbackPath), body, headers);
  if (response) return {};
  HttpError error = std::move(response).error();
  if (error.kind() == HttpError::Kind::Status) {
    const long code = error.status_code();
    // Status 413 gets its own text because the user can act on it by sending without the archive.
    // Another status is named, as in "the feedback server answered 503; please try again later".
    std::string text = code == kPayloadTooLarge
                           ? std::string(kAttachmentTooLargeText)
                           : "the feedback server answered " + std::to_string(code) + "; please try again later";
    return std::unexpected(AppError(std::move(text), std::move(error)));
  }
  return std::unexpected(unreachable(endpoint, std::move(error)));
}

void run_feedback_send(FeedbackJob job) {
  // Starts as sent and is overwritten only when a step fails.
  FeedbackStatus outcome = FeedbackStatus::sent();
  bool collected = true;
  if (job.attach_diagnostics) {
    auto folder = job.config_folder();
    // A folder error is put into the archive's result type, so one branch below handles both
    // failures. In either case nothing is posted.
    auto archive = folder ? build_diagnostics_zip(*folder, job.submission.summary, kFeedbackTailLimit)
                          : std::expected<std::string, AppError>(std::unexpected(std::move(folder).error()));
    if (archive) {
      job.submission.archive = std::move(*archive);
    } else {
      outcome = FeedbackStatus::failed(std::string(kCollectDiagnosticsFailedText) + archive.error().full_message());
      collected = false;
    }
  }
  if (collected) {
    if (auto posted = post_feedback(job.endpoint, job.submission, job.random); !posted) {
      outcome = FeedbackStatus::failed(posted.error().message());
    }
  }
  // The outcome is stored before the repaint request, so the frame it leads to can read the new
  // status.
  store(*job.status, std::move(outcome));
  if (job.repaint) job.repaint();
}

FeedbackForm::FeedbackForm(FeedbackParts parts) : parts_(std::move(parts)) {
  // Callers may leave these functions empty; after this constructor the sending code can call them
  // without checking.
  if (!parts_.config_folder) parts_.config_folder = [] { return config_dir(); };
  if (!parts_.random) parts_.random = system_random;
  if (!parts_.spawn_thread) parts_.spawn_thread = core::system_thread_spawner();
}

bool FeedbackForm::can_send() const {
  // `send` repeats both checks itself, so this answer serves the interface and guards nothing.
  return !core::trim_white_space(message).empty() && status().kind() != FeedbackStatus::Kind::Sending;
}

void FeedbackForm::send(std::string summary, RepaintRequest repaint) {
  const std::string_view trimmed = core::trim_white_space(message);
  if (trimmed.empty()) return;
  {
    // Checked and set under one lock, so two quick presses cannot both start a thread.
    const std::lock_guard lock(status_->mutex);
    if (status_->value.kind() == FeedbackStatus::Kind::Sending) return;
    status_->value = FeedbackStatus::sending();
  }
  FeedbackJob job;
  // Trimming comes before the cut, so leading blanks do not use up the 5000 characters.
  job.submission.message = std::string(core::first_utf8_chars(trimmed, kFeedbackMessageLimit));
  job.submission.email = std::string(core::trim_white_space(email));
  job.submission.summary = std::move(summary);
  job.attach_diagnostics = attach_diagnostics;
  // Sharing ownership keeps the slot alive for the detached thread even if the form is destroyed
  // first.
  job.status = status_;
  job.repaint = std::move(repaint);
  job.endpoint = parts_.endpoint;
  job.config_folder = parts_.config_folder;
  job.random = parts_.random;

  auto thread = parts_.spawn_thread(std::string(kFeedbackThreadName),
                                    [job = std::move(job)]() mutable { run_feedback_send(std::move(job)); });
  if (!thread) {
    // Replaces the Sending status set above; left in place, it would block later sends.
    store(*status_, FeedbackStatus::failed(std::string(kStartSendingFailedText) + thread.error().message()));
    return;
  }
  thread->detach();
}

void FeedbackForm::reset() {
  // The e-mail address and the attach choice are kept.
  message.clear();
  store(*status_, FeedbackStatus::idle());
}

FeedbackStatus FeedbackForm::status() const {
  const std::lock_guard lock(status_->mutex);
  // Returns a copy made under the lock, since a sending thread may replace the text at any moment.
  return status_->value;
}

}  // namespace brindlepot::app
