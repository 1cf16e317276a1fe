#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/container_traits.h"
#include "core/wire/frame_codec.h"
#include "core/wire/message.h"
#include "core/wire/message_reader.h"

namespace brindlepot::core {
namespace {

// Random messages within every limit, built from the same field catalogue the codec walks, so a
// field added to a variant is generated without touching this file.
class MessageGenerator {
 public:
  explicit MessageGenerator(std::uint64_t seed) : random_(seed) {}

  template <class T>
  T make() {
    if constexpr (std::is_same_v<T, bool>) {
      return pick(2) == 1;
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
      return static_cast<std::uint8_t>(pick(101));  // percentages and levels stop at 100
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
      return static_cast<std::uint16_t>(1 + pick(65535));  // a port of 0 is refused
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
      switch (pick(4)) {
        case 0:
          return 0;
        case 1:
          return std::numeric_limits<std::uint64_t>::max();
        case 2:
          return pick(1000);
        default:
          return random_();
      }
    } else if constexpr (std::is_same_v<T, double>) {
      return make_double();
    } else if constexpr (std::is_same_v<T, std::string>) {
      return make_text();
    } else if constexpr (std::is_same_v<T, KeyCode>) {
      if (pick(4) == 0) return KeyCode::unknown(static_cast<std::uint32_t>(random_()));
      return static_cast<KeyCode::Variant>(pick(KeyCode::kVariantCount - 1));
    } else if constexpr (std::is_same_v<T, KeyboardProfile>) {
      return make_profile();
    } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
      std::vector<std::uint8_t> bytes(kAuthTokenBytes);  // fits both byte lists of an offer
      for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random_());
      return bytes;
    } else if constexpr (IsOptional<T>::value) {
      if (pick(2) == 0) return std::nullopt;
      return make<typename T::value_type>();
    } else if constexpr (IsVector<T>::value) {
      T out;
      const std::size_t count = pick(5);
      for (std::size_t i = 0; i < count; ++i) out.push_back(make<typename T::value_type>());
      return out;
    } else if constexpr (IsPair<T>::value) {
      return T{make<typename T::first_type>(), make<typename T::second_type>()};
    } else if constexpr (NamedChoice<T>) {
      return static_cast<T>(pick(variant_count<T>()));
    } else if constexpr (WireTaggedUnion<T>) {
      return make_alternative<T>(pick(std::variant_size_v<typename T::Value>));
    } else {
      T record{};
      for_each_wire_field<T>([&](const auto& field) {
        using V = typename std::remove_cvref_t<decltype(field)>::value_type;
        field.get(record) = make<V>();
      });
      if constexpr (std::is_same_v<T, msg::ClipboardOffer>) record.len = pick(kMaxClipboardBytes + 1);
      return record;
    }
  }

 private:
  std::uint64_t pick(std::uint64_t count) {
    return std::uniform_int_distribution<std::uint64_t>(0, count - 1)(random_);
  }

  double make_double() {
    static constexpr std::array<double, 10> kSpecial = {
        0.0, -0.0, 1.0, 0.1, 1e16, 1e-7, 1e21, 5e-324, 1.7976931348623157e308, -123456.789};
    if (pick(3) == 0) return kSpecial[pick(kSpecial.size())];
    double value = 0.0;
    do {
      value = std::bit_cast<double>(random_());
    } while (!std::isfinite(value));
    return value;
  }

  // Valid UTF-8 with everything the string escapes must handle.
  std::string make_text() {
    static constexpr std::array<std::string_view, 12> kFragments = {
        "a", "Desk", "\"", "\\", "\n", "\x01", "\x1f", "\x7f", "/", "\xc3\xa9", "\xf0\x9f\x98\x80", "\xe2\x80\xa8"};
    std::string out = "m";  // names are never empty
    const std::size_t count = pick(8);
    for (std::size_t i = 0; i < count; ++i) out += kFragments[pick(kFragments.size())];
    return out;
  }

  KeyboardProfile make_profile() {
    KeyboardProfile profile;
    profile.enabled = pick(2) == 1;
    // Distinct allowed triggers, so any choice of actions validates.
    std::array<KeyCode, 15> triggers = {
        KeyCode::PrintScreen, KeyCode::VolumeUp, KeyCode::VolumeDown, KeyCode::VolumeMute, KeyCode::MediaPlayPause,
        KeyCode::F1,          KeyCode::F2,       KeyCode::F3,         KeyCode::F4,         KeyCode::F5,
        KeyCode::F6,          KeyCode::F7,       KeyCode::F8,         KeyCode::F11,        KeyCode::Dictation};
    std::shuffle(triggers.begin(), triggers.end(), random_);
    for (std::size_t i = 0; i < profile.slots.size(); ++i) {
      profile.slots[i].trigger = triggers[i];
      profile.slots[i].action = make<std::optional<KeyboardAction>>();
    }
    return profile;
  }

  template <class U, std::size_t I = 0>
  U make_alternative(std::size_t index) {
    if constexpr (I + 1 < std::variant_size_v<typename U::Value>) {
      if (index != I) return make_alternative<U, I + 1>(index);
    }
    return U{make<std::variant_alternative_t<I, typename U::Value>>()};
  }

  std::mt19937_64 random_;
};

template <std::size_t I = 0>
void expect_round_trips(MessageGenerator& generator) {
  if constexpr (I < Message::kVariantCount) {
    using T = Message::VariantAt<I>;
    for (int round = 0; round < 200; ++round) {
      const Message message = generator.make<T>();
      auto frame = encode_frame(message);
      ASSERT_TRUE(frame.has_value()) << message << ": " << frame.error().message();
      auto decoded = decode_frame(std::string_view(*frame).substr(kFrameHeaderBytes));
      ASSERT_TRUE(decoded.has_value()) << message << ": " << decoded.error().message();
      ASSERT_EQ(*decoded, message);
      ASSERT_EQ(decoded->to_json(), message.to_json());
    }
    expect_round_trips<I + 1>(generator);
  }
}

TEST(FrameDecode, EveryVariantRoundTripsByteForByte) {
  MessageGenerator generator(20240611);
  expect_round_trips(generator);
}

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(FrameDecode, OversizedPayloadIsRefusedBeforeReading) {
  // Not JSON at all: the size alone decides.
  const std::vector<std::uint8_t> oversized(kMaxFrameBytes + 1, '!');
  auto decoded = decode_frame(oversized);
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error(), CoreError(CoreError::FrameTooLarge{kMaxFrameBytes + 1, kMaxFrameBytes}));

  // Exactly the limit is read: a message padded with blanks up to 8 MiB.
  std::string largest = R"({"t":"ScreenAck","seq":7,"accepted":true})";
  largest.resize(kMaxFrameBytes, ' ');
  EXPECT_EQ(decode_frame(bytes_of(largest)).value(), Message(msg::ScreenAck{7, true}));
}

TEST(FrameDecode, ReadingFailuresBecomeSerializationErrors) {
  const auto failure = [](std::string_view payload) {
    auto decoded = decode_frame(bytes_of(payload));
    return decoded ? std::string("ok") : decoded.error().message();
  };
  EXPECT_EQ(failure(""), "serialization failed: EOF while parsing a value at line 1 column 0");
  EXPECT_EQ(failure("{}"), "serialization failed: missing field `t` at line 1 column 2");
  EXPECT_EQ(failure(R"({"t":"ScreenAck","seq":7})"), "serialization failed: missing field `accepted`");
  EXPECT_EQ(failure("{\"t\":\"ReleaseAllInputs\"}\r\n"), "ok");
  EXPECT_EQ(failure("{\"t\":\"ReleaseAllInputs\"}\r\nx"),
            "serialization failed: trailing characters at line 2 column 1");

  auto decoded = decode_frame(bytes_of(R"({"t":"Scroll","dx":null,"dy":0})"));
  ASSERT_FALSE(decoded.has_value());
  const auto* serialization = decoded.error().get_if<CoreError::Serialization>();
  ASSERT_NE(serialization, nullptr);
  EXPECT_EQ(serialization->error, SerializationError("invalid type: unit value, expected f64"));
}

// A peer may put a value of any size into a frame; the refusal quotes a short start of it. Every
// place that quotes an outside value goes through the same texts, so each kind is tried here.
TEST(FrameDecode, AFailureQuotesAHugeValueCutShort) {
  const std::string huge(1 << 20, 'q');
  const std::string cut = std::string(200, 'q') + "\u2026";
  const struct {
    std::string payload;
    std::string quoted;
  } cases[] = {
      {R"({"t":"LayoutState","layout":")" + huge + R"(","revision":1})", "unknown variant `" + cut + "`"},
      {R"({"t":")" + huge + R"("})", "unknown variant `" + cut + "`"},
      {R"({"t":"ScreenAck","seq":")" + huge + R"(","accepted":true})", "invalid type: string \"" + cut + "\""},
      {R"({"t":"Key","key":{")" + huge + R"(":1},"pressed":true,"modifiers":0,"repeat":false})",
       "unknown variant `" + cut + "`"},
  };
  for (const auto& c : cases) {
    auto decoded = decode_frame(bytes_of(c.payload));
    ASSERT_FALSE(decoded.has_value());
    const std::string text = decoded.error().message();
    EXPECT_LT(text.size(), 2048u) << text.substr(0, 300);
    EXPECT_NE(text.find(c.quoted), std::string::npos) << text.substr(0, 300);
  }
}

TEST(FrameDecode, MessagesThatReadAreValidated) {
  struct Case {
    std::string_view payload;
    CoreError expected;
  };
  const std::vector<Case> cases = {
      {R"({"t":"RealtimeOffer","udp_port":0,"certificate_der":[1],"auth_token":[]})",
       CoreError::InvalidRealtimeOffer{}},
      {R"({"t":"DictationInventory","microphones":[],"models":[["Balanced",{"Downloading":{"percent":101}}]]})",
       CoreError::InvalidDictation{}},
      {R"({"t":"KeyboardProfileUpdate","profile":{"slots":[{"trigger":"A"},{"trigger":"F2"},{"trigger":"F3"},)"
       R"({"trigger":"F4"},{"trigger":"F5"},{"trigger":"F6"},{"trigger":"F7"},{"trigger":"F8"},{"trigger":"F9"},)"
       R"({"trigger":"F10"},{"trigger":"F11"},{"trigger":"F12"}]}})",
       CoreError::InvalidKeyboardProfile{}},
      {R"({"t":"ClipboardOffer","change_id":1,"origin":"a","kind":"text-plain","sha256":"","len":1048577})",
       CoreError::ClipboardTooLarge{1048577, kMaxClipboardBytes}},
  };
  for (const auto& c : cases) {
    auto decoded = decode_frame(bytes_of(c.payload));
    ASSERT_FALSE(decoded.has_value()) << c.payload;
    EXPECT_EQ(decoded.error(), c.expected) << c.payload;
  }
}

}  // namespace
}  // namespace brindlepot::core
