// SPDX-License-Identifier: MIT
// Dialogs that never open: scripted dialogs with nothing scripted, so every choice comes back
// cancelled. For driving the window where no one answers, in the tests and the benchmarks.
#pragma once

#include "support/scripted_dialogs.h"

namespace pelorim::test_support {

using NoDialogs = ScriptedDialogs;

}  // namespace pelorim::test_support
