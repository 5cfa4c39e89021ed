#include <gtest/gtest.h>

#include "base64.h"

namespace vestrand::platform {
namespace {

TEST(Base64, DecodesStandardPaddedText) {
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"", std::string()},
      {"AA==", std::string(1, '\0')},
      {"Zm8=", std::string("fo")},
      {"Zm9v", std::string("foo")},
      {"Zm9vYg==", std::string("foob")},
      {"+/8=", std::string("\xFB\xFF")},
      {"Zm9", std::nullopt},         // missing padding
      {"Zm9v\n", std::nullopt},      // white space
      {"-_8=", std::nullopt},        // URL alphabet
      {"Zm=v", std::nullopt},        // padding inside
      {"====", std::nullopt},
      {"Zm9=", std::nullopt},        // stray bits after the last byte
  };
  for (const Case& c : cases) EXPECT_EQ(decode_base64(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace vestrand::platform
