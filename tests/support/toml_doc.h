#pragma once

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include <string>
#include <string_view>

namespace brindlepot::test {

// Parses a TOML document, failing the test (and giving an empty table) on a syntax error.
inline toml::table parse_toml(std::string_view text) {
#if TOML_EXCEPTIONS
  try {
    return toml::parse(text);
  } catch (const toml::parse_error& error) {
    ADD_FAILURE() << "TOML does not parse: " << error.description() << "\n" << text;
    return {};
  }
#else
  toml::parse_result result = toml::parse(text);
  if (!result) {
    ADD_FAILURE() << "TOML does not parse: " << result.error().description() << "\n" << text;
    return {};
  }
  return std::move(result).table();
#endif
}

// A document holding `v = <value>`, for reading one value.
class TomlValue {
 public:
  explicit TomlValue(std::string_view value_text) : doc_(parse_toml("v = " + std::string(value_text))) {}
  const toml::node& node() const {
    static const toml::value<bool> kMissing(false);
    const toml::node* node = doc_.get("v");
    return node != nullptr ? *node : kMissing;
  }
  operator const toml::node&() const { return node(); }

 private:
  toml::table doc_;
};

}  // namespace brindlepot::test
