// The window's status line, without Qt: what the last generation made (version and level, mask,
// modules, data bits), whether its saved picture reads back, and why it may not scan; and the
// read-back work itself, handed to a worker thread by the widgets.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "encoder/qr_code.h"
#include "render/picture.h"
#include "verdict/verdict.h"

namespace pelorim {

// The logo overlay of the preview, as fractions of the preview image: 440 twips square centred on
// the 2300-twip image (its corner 930 twips inside it).
inline constexpr LogoArea kPreviewLogoArea{930.0 / 2300, 930.0 / 2300, 1370.0 / 2300,
                                           1370.0 / 2300};

// Everything the read-back of one generation needs, copied out of the window's state so that it
// can run on another thread. ticket numbers the generation it belongs to.
struct VerdictJob {
  int ticket = 0;
  Symbol symbol;
  std::vector<std::uint8_t> bytes;
  Picture saved_picture;                  // as the save button writes it
  std::shared_ptr<const LogoImage> logo;  // the logo over the preview, if any
  int replaced_characters = 0;
  int code_page = 0;
};

// Runs on any thread; never throws (a failure is a kUnknown verdict).
Verdict RunVerdictJob(const VerdictJob& job);

// What the status line shows: the line itself and its tooltip, both UTF-8.
struct StatusLine {
  std::string text;
  std::string tooltip;
  friend bool operator==(const StatusLine&, const StatusLine&) = default;
};

// The line for a symbol: verdict empty while the read-back is running.
StatusLine DescribeSymbolStatus(const Symbol& symbol, const std::optional<Verdict>& verdict);
// The line at once when the text did not fit.
StatusLine DescribeFailureStatus(const EncodeFailure& failure);

// A reason in the window's words, with its "⚠" ("✗" never: the verdict decides that).
std::string ReasonText(const VerdictReason& reason);

}  // namespace pelorim
