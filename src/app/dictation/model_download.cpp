#include "app/dictation/model_download.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

#include "app/paths/config_folder.h"
#include "core/base/c_file.h"
#include "core/deployment.h"
#include "core/base/hex.h"
#include "core/base/log.h"
#include "core/base/named_choice.h"
#include "core/base/sha256.h"
#include "core/base/utf8.h"
#include "core/wire/message.h"

namespace brindlepot::app {
namespace {

constexpr std::optional<std::uint64_t> parse_size(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

constexpr bool is_digest_text(std::string_view text) {
  return text.size() == 64 && std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A release configured with values that cannot describe a file stops here, not at a user's
// first download.
static_assert(parse_size(core::kBalancedModelSize).value_or(0) > 0, "VELNOR_BALANCED_MODEL_SIZE must be a positive number");
static_assert(parse_size(core::kAccurateModelSize).value_or(0) > 0, "VELNOR_ACCURATE_MODEL_SIZE must be a positive number");
static_assert(is_digest_text(core::kBalancedModelSha256), "VELNOR_BALANCED_MODEL_SHA256 must be 64 lower-case hex digits");
static_assert(is_digest_text(core::kAccurateModelSha256), "VELNOR_ACCURATE_MODEL_SHA256 must be 64 lower-case hex digits");
static_assert(core::kSpeechModelBaseUrl.starts_with("https://") && core::kSpeechModelBaseUrl.ends_with("/"),
              "VELNOR_SPEECH_MODEL_BASE_URL must be an https:// address ending in /");

std::error_code last_c_error() { return {errno, std::generic_category()}; }

// Whole percent of `count` out of `size`, never 100: completion is shown by Ready.
std::uint8_t progress_percent(std::uint64_t count, std::uint64_t size) {
  if (size == 0) return 99;
  const std::uint64_t percent = count <= std::numeric_limits<std::uint64_t>::max() / 100
                                    ? count * 100 / size
                                    : count / std::max<std::uint64_t>(size / 100, 1);
  return static_cast<std::uint8_t>(std::min<std::uint64_t>(percent, 99));
}

void remove_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

const ModelFileFacts& ModelRepository::facts(core::DictationQuality model) const {
  return model == core::DictationQuality::Accurate ? accurate : balanced;
}

std::string ModelRepository::url(core::DictationQuality model) const {
  return base_url + "resolve/main/" + std::string(model_file_basename(model));
}

std::string ModelRepository::host() const {
  std::string_view rest = base_url;
  if (const std::size_t scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t user = rest.rfind('@'); user != std::string_view::npos) rest.remove_prefix(user + 1);
  if (rest.starts_with('[')) return std::string(rest.substr(0, rest.find(']') + 1));
  return std::string(rest.substr(0, rest.find(':')));
}

ModelRepository official_model_repository() {
  return ModelRepository{
      .base_url = std::string(core::kSpeechModelBaseUrl),
      .balanced = {*parse_size(core::kBalancedModelSize), std::string(core::kBalancedModelSha256)},
      .accurate = {*parse_size(core::kAccurateModelSize), std::string(core::kAccurateModelSha256)},
  };
}

std::string stored_failure_reason(std::string_view reason) {
  return std::string(core::cut_utf8_bytes(core::first_utf8_chars(reason, kMaxStoredReasonChars),
                                          core::kMaxDictationReasonBytes));
}

std::expected<void, AppError> download_speech_model(core::DictationQuality model, const ModelDownloadSetup& setup,
                                                    const std::function<void(core::ModelState)>& publish) {
  auto target = model_file_name(setup.config_folder, model);
  if (!target) return std::unexpected(AppError(target.error().message()));
  std::filesystem::path part = *target;
  part.replace_extension("part");
  const ModelFileFacts& expected = setup.repository.facts(model);

  auto client = HttpClient::create(setup.http);
  if (!client) return std::unexpected(AppError(std::string(kServerUnreachableText), client.error()));

  core::CFile file;
  std::optional<std::error_code> file_failure;
  core::Sha256 digest;
  std::uint64_t count = 0;
  std::uint8_t published = 0;

  HttpGetOptions reading;
  // The client refuses the first byte past the expected size before handing anything on.
  reading.max_bytes = expected.size;
  reading.read_size = kModelReadSize;
  reading.on_start = [&](const HttpBodyStart&) {
    // An interrupted download is never resumed: "wb" starts the file again.
    file = core::open_c_file(part, "wb");
    if (!file) file_failure = last_c_error();
    return file != nullptr;
  };
  reading.write = [&](std::span<const std::uint8_t> chunk) {
    count += chunk.size();
    digest.update(chunk);
    if (std::fwrite(chunk.data(), 1, chunk.size(), file.get()) != chunk.size()) {
      file_failure = last_c_error();
      return false;
    }
    if (const std::uint8_t percent = progress_percent(count, expected.size); percent != published) {
      published = percent;
      publish(core::ModelState::downloading(percent));
    }
    return true;
  };

  auto fetched = client->get(setup.repository.url(model), reading);
  if (!fetched) {
    const HttpError& error = fetched.error();
    switch (error.kind()) {
      case HttpError::Kind::TooLarge:
        file.reset();
        remove_quietly(part);
        return std::unexpected(AppError(std::string(kTooMuchDataText)));
      case HttpError::Kind::Stopped:
        return std::unexpected(AppError::io(file_failure.value_or(std::make_error_code(std::errc::io_error))));
      case HttpError::Kind::Interrupted:
        return std::unexpected(AppError(std::string(kDownloadInterruptedText), error));
      default:
        return std::unexpected(AppError(std::string(kServerUnreachableText), error));
    }
  }

  if (auto flushed = core::flush_c_file_to_disk(file.get()); !flushed) return std::unexpected(AppError::io(flushed.error()));
  if (std::fclose(file.release()) != 0) return std::unexpected(AppError::io(last_c_error()));

  if (count != expected.size || core::to_hex(digest.finish()) != expected.sha256) {
    remove_quietly(part);
    return std::unexpected(AppError(std::string(kModelMismatchText)));
  }
  std::error_code moved;
  std::filesystem::rename(part, *target, moved);
  if (moved) return std::unexpected(AppError::io(moved));
  return {};
}

std::shared_ptr<ModelDownloader> ModelDownloader::create(ModelDownloadSetup setup, core::ThreadSpawner spawn) {
  return std::make_shared<ModelDownloader>(Private{}, std::move(setup), std::move(spawn));
}

ModelDownloader::ModelDownloader(Private, ModelDownloadSetup setup, core::ThreadSpawner spawn)
    : setup_(std::move(setup)), spawn_(std::move(spawn)) {}

core::ModelState ModelDownloader::state(core::DictationQuality model) const {
  {
    std::lock_guard lock(mutex_);
    if (const auto found = states_.find(model); found != states_.end()) {
      const auto& value = found->second.value;
      if (std::holds_alternative<core::ModelState::Downloading>(value) ||
          std::holds_alternative<core::ModelState::Failed>(value)) {
        return found->second;
      }
    }
  }
  const auto path = model_file_name(setup_.config_folder, model);
  if (!path) return core::ModelState::missing();
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(*path, error);
  if (error || size != setup_.repository.facts(model).size) return core::ModelState::missing();
  return core::ModelState::ready();
}

void ModelDownloader::start(core::DictationQuality model) {
  const auto current = state(model).value;
  if (std::holds_alternative<core::ModelState::Downloading>(current) ||
      std::holds_alternative<core::ModelState::Ready>(current)) {
    return;
  }
  set_state(model, core::ModelState::downloading(0));
  auto thread = spawn_(std::string(kModelDownloadThreadName),
                       [self = shared_from_this(), model] { self->run_download(model); });
  if (!thread) {
    set_state(model, core::ModelState::failed(std::string(kDownloadNotStartedText)));
    return;
  }
  // The download ends with the process at the latest; nothing waits for it.
  thread->detach();
}

void ModelDownloader::set_state(core::DictationQuality model, core::ModelState state) {
  std::lock_guard lock(mutex_);
  states_.insert_or_assign(model, std::move(state));
}

void ModelDownloader::run_download(core::DictationQuality model) {
  auto downloaded = download_speech_model(model, setup_, [&](core::ModelState state) { set_state(model, std::move(state)); });
  if (downloaded) {
    set_state(model, core::ModelState::ready());
    return;
  }
  const std::string reason = downloaded.error().full_message();
  core::log::warn(kModelLogTarget, kDownloadFailedLog,
                  {{"error", reason}, {"model", core::variant_name(model)}});
  set_state(model, core::ModelState::failed(stored_failure_reason(reason)));
}

}  // namespace brindlepot::app
