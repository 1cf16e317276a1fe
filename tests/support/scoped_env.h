#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace brindlepot::test {

// Sets or removes one environment variable for the life of the guard, then puts back exactly
// what was there (set, set but empty, or unset).
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str()); old != nullptr) old_ = old;
    apply(value);
  }
  ~ScopedEnv() { apply(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void set(const std::optional<std::string>& value) { apply(value); }

 private:
  void apply(const std::optional<std::string>& value) {
#ifdef _WIN32
    // _putenv_s with an empty value removes the variable; an empty but set value cannot be
    // expressed through it.
    _putenv_s(name_.c_str(), value ? value->c_str() : "");
#else
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
#endif
  }

  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace brindlepot::test
