// SPDX-License-Identifier: MIT
// The interface's fonts.
#pragma once

#include <QFont>

namespace pelorim {

// 宋体 (SimSun) at the given size where it is installed, otherwise the system's CJK fonts.
QFont SongTiFont(double point_size);

}  // namespace pelorim
