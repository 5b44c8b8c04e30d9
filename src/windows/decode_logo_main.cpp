// SPDX-License-Identifier: MIT
// pelorim-decode-logo: decodes one logo picture for the window, in a process of its own, so that
// a picture that takes long to decode can be stopped and a reader that crashes takes nothing
// else down. Standard input is the logo file; the one argument, if any, the suffix of its name.
// Standard output is the answer (SerializeLogoDecoding): the picture, or why there is none.
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QFile>
#include <csignal>
#include <cstdio>

#include "windows/logo_decoding.h"

int main(int argc, char** argv) {
  using pelorim::LogoDecoding;
  // Ends with the window that started it, should the window end without stopping it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const QCoreApplication application(argc, argv);  // where the image reader plugins are found
  const QByteArray suffix = argc > 1 ? QByteArray(argv[1]) : QByteArray();

  QFile input;
  if (!input.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered)) return 1;
  // Read once: the checks and the decoding see these bytes, whatever happens to the file.
  const std::optional<QByteArray> file = pelorim::ReadLogoFile(input);
  const LogoDecoding decoding = file ? pelorim::DecodeLogo(*file, suffix) : LogoDecoding{};

  const QByteArray answer = pelorim::SerializeLogoDecoding(decoding);
  QFile output;
  if (!output.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered)) return 1;
  return output.write(answer) == answer.size() ? 0 : 1;
}
