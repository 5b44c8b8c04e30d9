// SPDX-License-Identifier: MIT
// Runs the reader program (pelorim-read) on picture messages: started without a shell, fed
// through a socket, given a deadline, killed and reaped when it passes it. Safe on any number of
// threads at once; no descriptor reaches another child, no signal reaches the caller.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "verdict/reader_protocol.h"

namespace pelorim::reader {

// The reader programs' file names: zxing-cpp's and zbar's.
inline constexpr const char* kProgramName = "pelorim-read";
inline constexpr const char* kZbarProgramName = "pelorim-read-zbar";

// The reader program of the running program: beside it (the build's bin folder), else where the
// installation puts it relative to the programs' folder (lib/pelorim of the prefix, say). The
// running program is /proc/self/exe; nothing in the environment chooses the program. std::nullopt
// when neither is an executable file.
std::optional<std::filesystem::path> FindReaderProgram(const char* name = kProgramName);

// Where FindReaderProgram looks, in English, for a message that says it is missing.
std::string ReaderProgramPlaces();

struct ReaderRun {
  std::optional<ReaderAnswer> answer;  // the program answered and exited with status 0
  std::string failure;                 // English, when answer is empty: what became of it
};

// Starts program (argv[0], then arguments; the environment ours, standard error to /dev/null),
// writes message to its standard input and reads its answer from its standard output, all within
// limit of the start. A program that does not finish in time is killed (SIGKILL); one that ends on
// a signal, with another status, or with a malformed answer gives a failure saying which.
ReaderRun RunReader(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    std::span<const std::uint8_t> message, std::chrono::milliseconds limit);

// RunReader for several pictures with one start of the program: it is given every message, one
// after another, and answers each in turn. The result holds a run for each message, in order:
// each answer that came whole before the program failed, then, from the picture it was reading
// when it failed, the failure for the rest; a program that fails after answering them all (it
// hangs or crashes on its way out) gives the failure for every picture. Each answer must come
// within limit of the one before it (the first of the start), and the program must end within
// limit of its last answer. No messages: no program started, no run.
// With follow_up, once every message has its answer whole and well formed, follow_up is given
// them and may return one message more for the same start (its run then comes last); std::nullopt
// (or an exception) ends the exchange there.
using FollowUp =
    std::function<std::optional<std::vector<std::uint8_t>>(const std::vector<ReaderAnswer>&)>;
std::vector<ReaderRun> RunReaderOnEach(const std::filesystem::path& program,
                                       const std::vector<std::string>& arguments,
                                       std::span<const std::vector<std::uint8_t>> messages,
                                       std::chrono::milliseconds limit,
                                       const FollowUp& follow_up = {});

}  // namespace pelorim::reader
