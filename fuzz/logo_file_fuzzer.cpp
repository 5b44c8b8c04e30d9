// SPDX-License-Identifier: MIT
// The logo file checks on arbitrary bytes, as BMP, as JPEG and as another kind: no read outside
// the bytes, no overflow, and a verdict that only depends on what is there. Every check reads a
// file from its start and needs all of what it reads, so a file that is complete stays complete
// with more bytes after it: the bytes less their last one are never complete when the whole is
// not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "windows/logo_file.h"

namespace {

using pelorim::PictureFileKind;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "logo_file_fuzzer: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly size bytes: AddressSanitizer sees any read past the end.
  const std::vector<std::uint8_t> bytes(data, data + size);
  const std::span<const std::uint8_t> file(bytes);
  for (PictureFileKind kind :
       {PictureFileKind::kBmp, PictureFileKind::kJpeg, PictureFileKind::kOther}) {
    const bool complete = pelorim::PictureFileIsComplete(file, kind);
    if (size == 0) {
      Check(!complete, "an empty file is complete");
      continue;
    }
    const bool prefix_complete = pelorim::PictureFileIsComplete(file.first(size - 1), kind);
    Check(complete || !prefix_complete, "a complete file is incomplete with one more byte");
  }
  // The kinds' own checks agree with the dispatch.
  Check(pelorim::BmpIsComplete(file) == pelorim::PictureFileIsComplete(file, PictureFileKind::kBmp),
        "BmpIsComplete and PictureFileIsComplete disagree");
  Check(
      pelorim::JpegIsComplete(file) == pelorim::PictureFileIsComplete(file, PictureFileKind::kJpeg),
      "JpegIsComplete and PictureFileIsComplete disagree");
  return 0;
}
