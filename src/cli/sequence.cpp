// SPDX-License-Identifier: MIT
#include "cli/sequence.h"

#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_run_detail.h"
#include "cli/read_back.h"
#include "encoder/structured_append.h"
#include "generation/generation.h"
#include "generation/text_encoding.h"

namespace pelorim::cli {

using namespace detail;

int RunSequence(const Options& options, int code_page, std::istream& in, std::ostream& out,
                std::ostream& err) {
  const int count = options.split.value_or(kSplitAuto);
  const std::string text = ReadText(
      options, in, static_cast<std::size_t>(kMostSequenceSymbols) * LongestFittingText(code_page));
  const GenerationRequest request = RequestOf(options, code_page, text);
  QRCode encoder;
  const SequenceGeneration sequence = GenerateSequence(encoder, request, count);
  if (sequence.parts.empty()) {
    // A count that was asked for and does not hold the text is a wrong request; with auto the
    // text is too long for any sequence.
    const bool asked = count != kSplitAuto;
    const bool too_few_symbols = asked && sequence.failure &&
                                 sequence.failure->reason == SequenceFailure::Reason::kDoesNotFit;
    err << kPrefix << "the data "
        << (sequence.failure ? sequence.failure->Describe() : std::string("gave no symbol"))
        << (too_few_symbols ? "; choose another --split or --level" : "") << '\n';
    return asked ? 2 : 1;
  }

  // Every symbol made and drawn before any is written, so that a failure leaves no file.
  const int symbols = static_cast<int>(sequence.parts.size());
  std::vector<Rendered> rendered;
  for (int i = 0; i < symbols; ++i) {
    // Each part's read-back is asked here, inside RenderGenerated: CheckWritten judges the
    // part's own bytes (generation.bytes) and has its header in generation.structured_append.
    rendered.push_back(RenderGenerated(options, code_page,
                                       sequence.parts[static_cast<std::size_t>(i)], request.eci,
                                       std::nullopt));
    if (rendered.back().status != 0) {
      err << kPrefix << "symbol " << i + 1 << " of " << symbols << ": " << rendered.back().message
          << '\n';
      return rendered.back().status;
    }
  }
  int status = 0;
  for (int i = 0; i < symbols; ++i) {
    const Rendered& part = rendered[static_cast<std::size_t>(i)];
    if (options.info) err << part.info << '\n';
    if (options.pattern) {
      WriteFile(OutputFileName(*options.pattern, i + 1), part.content);
    } else {
      WriteStream(out, i == 0 ? part.content : "\n" + part.content);
    }
    const std::string where = symbols == 1
                                  ? std::string(kPrefix)
                                  : std::string(kPrefix) + "symbol " + std::to_string(i + 1) +
                                        " of " + std::to_string(symbols) + ": ";
    err << ReadBackMessages(part.read_back, where);
    status = WorseStatus(status, ReadBackStatus(part.read_back));
  }
  return status;
}

}  // namespace pelorim::cli
