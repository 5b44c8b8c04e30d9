// SPDX-License-Identifier: MIT
// Reads the modules back out of an SVG document that EncodeSvg wrote: the viewBox gives the
// picture's size in modules, the one path's lines ("M x y.5", then "h length" and relative moves
// "m dx dy") the dark modules.
#pragma once

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include "render/picture.h"

namespace pelorim::test_support {

// The picture the document draws (0 light, 1 dark), or nothing when it is not of that form: a
// line off the picture, a module drawn twice or a command other than M, m and h.
inline std::optional<Picture> SvgModules(const std::string& svg) {
  std::smatch box;
  if (!std::regex_search(svg, box, std::regex(R"re(viewBox="0 0 (\d+) (\d+)")re"))) return {};
  std::smatch path;
  if (!std::regex_search(svg, path, std::regex("<path [^>]*d=\"([^\"]*)\""))) return {};
  if (svg.find("<path", svg.find("<path") + 1) != std::string::npos) return {};  // one path only
  Picture picture;
  picture.width = std::stoi(box[1]);
  picture.height = std::stoi(box[2]);
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
  const std::string d = path[1];
  const std::regex command(R"(([Mmh])(-?\d+)(?:\.5)?(?: (-?\d+)(\.5)?)?)");
  int x = 0;
  int y = 0;
  std::size_t consumed = 0;
  for (auto it = std::sregex_iterator(d.begin(), d.end(), command); it != std::sregex_iterator();
       ++it) {
    const std::smatch& match = *it;
    if (static_cast<std::size_t>(match.position()) != consumed) return {};
    consumed += static_cast<std::size_t>(match.length());
    const char letter = match[1].str()[0];
    const int first = std::stoi(match[2]);
    if (letter == 'h') {
      if (match[3].matched || first <= 0 || x + first > picture.width || y < 0 ||
          y >= picture.height) {
        return {};
      }
      for (int i = 0; i < first; ++i) {
        std::uint8_t& cell = picture.pixels[static_cast<std::size_t>(y) * picture.width + x + i];
        if (cell != 0) return {};
        cell = 1;
      }
      x += first;
      continue;
    }
    if (!match[3].matched) return {};
    const int second = std::stoi(match[3]);
    if (letter == 'M') {
      if (!match[4].matched) return {};  // the line runs along the middle of its row
      x = first;
      y = second;
    } else {
      x += first;
      y += second;
    }
    if (x < 0 || x > picture.width) return {};
  }
  if (consumed != d.size()) return {};
  return picture;
}

}  // namespace pelorim::test_support
