#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "app/base/app_error.h"
#include "app/http/http_client.h"
#include "core/base/thread_spawner.h"
#include "core/settings/dictation_quality.h"
#include "core/wire/message_values.h"

// The speech-model files in the configuration folder's "models" folder, their state, and their
// download with size and digest verification.
namespace brindlepot::app {

inline constexpr std::string_view kModelLogTarget = "brindlepot_app::dictation::model";
inline constexpr std::string_view kModelDownloadThreadName = "velnor-model-download";
inline constexpr std::size_t kModelReadSize = 256 * 1024;
inline constexpr std::size_t kMaxStoredReasonChars = 200;

inline constexpr std::string_view kDownloadNotStartedText = "could not start the download";
inline constexpr std::string_view kServerUnreachableText = "could not reach the download server";
inline constexpr std::string_view kDownloadInterruptedText = "the download was interrupted";
inline constexpr std::string_view kTooMuchDataText = "the server sent more data than expected";
inline constexpr std::string_view kModelMismatchText = "the downloaded file did not match the official model";
inline constexpr std::string_view kDownloadFailedLog = "speech model download failed";

// What a model file must be: its exact length and its SHA-256 in lower-case hexadecimal.
struct ModelFileFacts {
  std::uint64_t size = 0;
  std::string sha256;
};

// Where the models come from and what each must be. The release's record is built from the
// deployment values; tests describe small files on their own server.
struct ModelRepository {
  // Ends in "/"; a model's address is this + "resolve/main/" + its file name.
  std::string base_url;
  ModelFileFacts balanced;
  ModelFileFacts accurate;

  const ModelFileFacts& facts(core::DictationQuality model) const;
  std::string url(core::DictationQuality model) const;
  // The host name of the base address, without user, port or path: what the user is told the
  // models come from.
  std::string host() const;
};

// The record of the deployment values this build was configured with.
ModelRepository official_model_repository();

// Everything a download needs: the configuration folder it was handed (never looked up here),
// the repository and the HTTP client's options (the defaults in the program).
struct ModelDownloadSetup {
  std::filesystem::path config_folder;
  ModelRepository repository;
  HttpClientOptions http;
};

// The text stored in a Failed state: the first 200 characters, and no more than the 300 bytes
// the peer accepts in an inventory, so one long non-ASCII reason cannot make the whole inventory
// invalid.
std::string stored_failure_reason(std::string_view reason);

// Fetches `model` into "<name>.part" beside its file, verifies length and digest and moves it over
// the model. `publish` receives each new whole percent of progress (1 to 99; the caller stored 0).
std::expected<void, AppError> download_speech_model(core::DictationQuality model, const ModelDownloadSetup& setup,
                                                    const std::function<void(core::ModelState)>& publish);

// The state of both models, shared by the dictation service (runtime thread) and the download
// threads. The map holds only what downloads wrote (Downloading, Failed, Ready); the file on disk
// decides otherwise.
class ModelDownloader : public std::enable_shared_from_this<ModelDownloader> {
 public:
  static std::shared_ptr<ModelDownloader> create(ModelDownloadSetup setup,
                                                 core::ThreadSpawner spawn = core::system_thread_spawner());

  // Downloading and Failed as stored; otherwise Ready exactly when the file has the expected
  // length (the digest is checked only by a download), else Missing.
  core::ModelState state(core::DictationQuality model) const;
  // Starts a download unless the model is downloading or ready; only the runtime thread starts
  // downloads, so reading the state and storing Downloading need not be one step.
  void start(core::DictationQuality model);
  void set_state(core::DictationQuality model, core::ModelState state);

 private:
  struct Private {};

 public:
  // Through create only: the download threads share the downloader.
  ModelDownloader(Private, ModelDownloadSetup setup, core::ThreadSpawner spawn);

 private:
  void run_download(core::DictationQuality model);

  ModelDownloadSetup setup_;
  core::ThreadSpawner spawn_;
  mutable std::mutex mutex_;
  std::map<core::DictationQuality, core::ModelState> states_;
};

}  // namespace brindlepot::app
