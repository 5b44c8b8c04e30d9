// SPDX-License-Identifier: MIT
#include "payloads/read_back.h"

#include <gtest/gtest.h>

#include "generation/generation.h"
#include "render/symbol_picture.h"
#include "support/decode.h"
#include "support/zbar.h"

namespace pelorim::test_support {

namespace {

// The ECI assignment number for UTF-8.
constexpr int kEciUtf8 = 26;

}  // namespace

Readings ReadBack(const std::string& payload) {
  QRCode encoder;
  GenerationRequest request;
  request.text = payload;
  request.level = kLevelM;
  request.size = 0;
  // One byte from 0x80 up is enough to ask for the designator. The cast matters where plain char
  // is signed: such a byte would be negative and never pass the test.
  for (const char c : payload) {
    if (static_cast<unsigned char>(c) >= 0x80) request.eci = kEciUtf8;
  }
  const Generation generation = Generate(encoder, request);
  Readings readings;
  // Must come before the symbol is dereferenced below; the caller gets made as false and empty
  // texts.
  if (!generation.symbol) return readings;
  readings.made = true;
  const Picture picture = DrawSymbol(*generation.symbol, 4, 4);
  const Decoded decoded = DecodeQr(picture);
  if (decoded.ok) {
    readings.zxing = decoded.text;
    readings.zxing_bytes.assign(decoded.bytes.begin(), decoded.bytes.end());
  } else {
    readings.zxing_error = decoded.error;
  }
  // Runs on the same picture even when the first reader failed, so one failure does not hide the
  // other.
  readings.zbar = ZbarText(picture);
  return readings;
}

Readings ExpectReadsBack(const std::string& payload) {
  Readings readings = ReadBack(payload);
  EXPECT_TRUE(readings.made);
  EXPECT_EQ(readings.zxing_bytes, payload) << readings.zxing_error;
  EXPECT_EQ(readings.zxing, payload);
  EXPECT_EQ(readings.zbar, payload);
  return readings;
}

}  // namespace pelorim::test_support
