// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/engine/renderer.h"

namespace tonvar {

double RowDuration(int tempo) {
  // Tempo 0 still gives 1/64 s (0.015625); tempo 100 gives 5/64 s (0.078125).
  long double rows = (static_cast<long double>(tempo) / 100.0L * 4.0L + 1.0L) / 64.0L;
  return static_cast<double>(rows);
}

}  // namespace tonvar
