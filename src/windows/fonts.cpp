// SPDX-License-Identifier: MIT
#include "windows/fonts.h"

#include <QStringList>

namespace pelorim {

QFont SongTiFont(double point_size) {
  QFont font;
  // SimSun first, then the CJK fonts a Linux desktop usually carries (fonts-wqy-microhei is the
  // one the set-up installs); fontconfig falls back further for any glyph still missing.
  font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
                    QStringLiteral("Droid Sans Fallback")});
  font.setPointSizeF(point_size);
  return font;
}

}  // namespace pelorim
