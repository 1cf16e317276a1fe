#pragma once

// Stand-ins for the OS services: a launcher that records what it was asked to start or run, known
// folders a test sets one by one, a file manager and a browser that record what they were asked
// to show, and an OsServices made of them for an application state.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/base/os_services.h"
#include "platform/browser_opener.h"
#include "platform/file_revealer.h"
#include "platform/known_folders.h"
#include "platform/process_launcher.h"

namespace brindlepot::test {

// Records what it was asked to start and run; `during` runs while the caller still waits for a
// detached start.
class RecordingLauncher final : public platform::ProcessLauncher {
 public:
  struct Run {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    bool operator==(const Run&) const = default;
  };

  platform::PlatformResult<> start_detached(const std::filesystem::path& program,
                                            std::span<const std::string> arguments) override {
    programs.push_back(program);
    this->arguments.assign(arguments.begin(), arguments.end());
    if (during) during(program);
    return result;
  }
  platform::PlatformResult<std::string> run_and_capture(const std::filesystem::path& program,
                                                        std::span<const std::string> arguments) override {
    runs.push_back({program, {arguments.begin(), arguments.end()}});
    return output;
  }
  std::optional<std::filesystem::path> system_folder() const override { return system; }
  std::optional<std::filesystem::path> windows_folder() const override { return std::nullopt; }

  // Detached starts.
  std::vector<std::filesystem::path> programs;
  std::vector<std::string> arguments;
  std::function<void(const std::filesystem::path&)> during;
  platform::PlatformResult<> result;
  // Runs that were waited for, and what each of them gives.
  std::vector<Run> runs;
  platform::PlatformResult<std::string> output = std::string();
  std::optional<std::filesystem::path> system;
};

// Known folders a test sets one by one.
struct ChosenFolders final : platform::KnownFolders {
  std::optional<std::filesystem::path> desktop_folder, downloads_folder, home_folder;
  std::optional<std::filesystem::path> per_user_config_base() const override { return std::nullopt; }
  std::optional<std::filesystem::path> desktop() const override { return desktop_folder; }
  std::optional<std::filesystem::path> downloads() const override { return downloads_folder; }
  std::optional<std::filesystem::path> home() const override { return home_folder; }
};

struct RecordingRevealer final : platform::FileRevealer {
  platform::PlatformResult<> reveal(const std::filesystem::path& file) override {
    revealed.push_back(file);
    return {};
  }
  std::vector<std::filesystem::path> revealed;
};

struct RecordingBrowser final : platform::BrowserOpener {
  platform::PlatformResult<> open(std::string_view url) override {
    opened.emplace_back(url);
    return {};
  }
  std::vector<std::string> opened;
};

// The fakes above as one set of services; the pointers stay valid as long as this lives.
struct FakeOsServices {
  FakeOsServices() {
    auto owned_launcher = std::make_unique<RecordingLauncher>();
    auto owned_folders = std::make_unique<ChosenFolders>();
    auto owned_revealer = std::make_unique<RecordingRevealer>();
    auto owned_browser = std::make_unique<RecordingBrowser>();
    launcher = owned_launcher.get();
    folders = owned_folders.get();
    revealer = owned_revealer.get();
    browser = owned_browser.get();
    services.process_launcher = std::move(owned_launcher);
    services.known_folders = std::move(owned_folders);
    services.file_revealer = std::move(owned_revealer);
    services.browser_opener = std::move(owned_browser);
  }
  FakeOsServices(const FakeOsServices&) = delete;
  FakeOsServices& operator=(const FakeOsServices&) = delete;

  std::function<const app::OsServices&()> lookup() {
    return [this]() -> const app::OsServices& { return services; };
  }

  app::OsServices services;
  RecordingLauncher* launcher = nullptr;
  ChosenFolders* folders = nullptr;
  RecordingRevealer* revealer = nullptr;
  RecordingBrowser* browser = nullptr;
};

}  // namespace brindlepot::test
