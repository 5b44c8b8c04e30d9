// SPDX-License-Identifier: MIT
// What both halves of the side-by-side benchmark include before their coder.
#pragma once
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>
#include "encoder/tables.h"
