// SPDX-License-Identifier: MIT
#include "bench_inputs.h"

#include <random>
#include <stdexcept>
#include <variant>

namespace pelorim::bench {

namespace {

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDigits = "0123456789";

// std::minstd_rand's sequence is fixed by the standard, so the inputs are the same everywhere.
// Distributions are not, hence the plain modulo.
char Pick(std::minstd_rand& random, std::string_view from) {
  return from[random() % from.size()];
}

void AppendWord(std::minstd_rand& random, std::string& text, std::string_view from, int min_length,
                int max_length) {
  const int length = min_length + static_cast<int>(random() % (max_length - min_length + 1));
  for (int i = 0; i < length; ++i)
    text += Pick(random, from);
}

// Version of the automatic choice for the first length bytes of text, or 0 when nothing fits.
int AutomaticVersion(QRCode& encoder, const std::string& text, std::size_t length, int level) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const EncodeResult result = encoder.EncodeSymbol({bytes, length}, 0, level, 0, KanjiMode::kOff);
  if (const auto* symbol = std::get_if<Symbol>(&result)) return symbol->version();
  return 0;
}

}  // namespace

std::string UrlLikeText(std::size_t length) {
  std::minstd_rand random(20240517);
  std::string text = "https://www.example.com/";
  int part = 0;
  while (text.size() < length) {
    switch (part % 4) {
      case 0:
      case 1:
        AppendWord(random, text, kLetters, 3, 9);
        text += '/';
        break;
      case 2:
        text += "?id=";
        AppendWord(random, text, kDigits, 2, 6);
        break;
      default:
        text += "&q=";
        AppendWord(random, text, kLetters, 4, 8);
        text += '-';
        AppendWord(random, text, kLetters, 2, 6);
        text += '/';
        break;
    }
    ++part;
  }
  text.resize(length);
  return text;
}

std::vector<std::uint8_t> FillingInput(QRCode& encoder, int version, int level) {
  // Version 40-L holds 2953 bytes; 4096 is more than any version holds.
  const std::string text = UrlLikeText(4096);
  // The chosen version grows with the prefix (a longer prefix never needs fewer bits), so a
  // binary search finds the longest prefix whose version is at most the one wanted.
  std::size_t low = 0;  // fits at most version
  std::size_t high = text.size();
  if (const int v = AutomaticVersion(encoder, text, high, level); v != 0 && v <= version) {
    low = high;
  }
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    const int v = AutomaticVersion(encoder, text, middle, level);
    if (v != 0 && v <= version) {
      low = middle;
    } else {
      high = middle;
    }
  }
  if (AutomaticVersion(encoder, text, low, level) != version) {
    throw std::runtime_error("no prefix of the address lands on version " +
                             std::to_string(version));
  }
  return {text.begin(), text.begin() + static_cast<std::ptrdiff_t>(low)};
}

std::vector<std::uint8_t> MixedText(std::size_t length) {
  std::minstd_rand random(7);
  constexpr std::string_view kWords[] = {"The",   "order", "ships", "on",    "Monday", "from",
                                         "our",   "depot", "call",  "or",    "write",  "to",
                                         "sales", "desk",  "for",   "price", "list"};
  constexpr std::string_view kChinese[] = {"二维码", "生成器", "请输入", "文本", "支持中文"};
  constexpr std::string_view kCodes[] = {"ORDER-2024/05:", "REF $45.90", "SKU*A17 + B22",
                                         "HTTP://EXAMPLE.COM/"};
  std::string text;
  while (text.size() < length) {
    switch (random() % 5) {
      case 0:
        AppendWord(random, text, kDigits, 8, 14);  // a telephone number or a date run
        break;
      case 1:
        text += kCodes[random() % std::size(kCodes)];
        break;
      case 2:
        text += kChinese[random() % std::size(kChinese)];
        break;
      default:
        for (int i = 0; i < 6; ++i) {
          text += kWords[random() % std::size(kWords)];
          text += ' ';
        }
        break;
    }
    text += ' ';
  }
  text.resize(length);
  return {text.begin(), text.end()};
}

}  // namespace pelorim::bench
