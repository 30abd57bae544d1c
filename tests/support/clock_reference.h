// SPDX-License-Identifier: GPL-3.0-or-later
// The reference for the renderer's clock: each bit's duration added in 80-bit precision and
// the sum rounded back to a double. The renderer's BitClock must give exactly these doubles.
#pragma once

namespace tonvar::testing {

inline void AdvanceClock(double& clock, long double seconds) {
  clock = static_cast<double>(static_cast<long double>(clock) + seconds);
}

}  // namespace tonvar::testing
