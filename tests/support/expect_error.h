// SPDX-License-Identifier: GPL-3.0-or-later
// Checks that an action raises the error type given with exactly the user's message, and says
// what came instead when it does not.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

namespace tonvar::testing {

template <typename ErrorType, typename Action>
::testing::AssertionResult RaisesMessage(Action&& action, std::string_view message) {
  try {
    action();
  } catch (const ErrorType& e) {
    if (e.what() == message) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "raised \"" << e.what() << "\", expected \"" << message << "\"";
  }
  return ::testing::AssertionFailure() << "raised nothing, expected \"" << message << "\"";
}

}  // namespace tonvar::testing
