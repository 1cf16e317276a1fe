#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "core/base/environment.h"

namespace brindlepot::test {

// Sets or removes one environment variable for the life of the guard, then puts back exactly
// what was there (set, set but empty, or unset). Values are UTF-8.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (auto old = core::environment_path(name_)) old_ = old->native();
    set(value);
  }
  ~ScopedEnv() { apply(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void set(const std::optional<std::string>& value) {
    if (!value) return apply(std::nullopt);
    const std::u8string_view utf8(reinterpret_cast<const char8_t*>(value->data()), value->size());
    apply(std::filesystem::path(utf8).native());
  }

 private:
  using Native = std::filesystem::path::string_type;

  void apply(const std::optional<Native>& value) {
#ifdef _WIN32
    // The process environment itself, as core::environment_path reads it: the CRT's _putenv_s
    // cannot express a variable that is set but empty.
    const std::wstring wide_name(name_.begin(), name_.end());
    SetEnvironmentVariableW(wide_name.c_str(), value ? value->c_str() : nullptr);
#else
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
#endif
  }

  std::string name_;
  std::optional<Native> old_;
};

}  // namespace brindlepot::test
