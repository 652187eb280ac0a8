// Coin arithmetic. A balance is a 32-bit count in the store; adding to it holds at the type's
// limits, because a balance that wrapped past the top would read as a debt.
#pragma once

#include <climits>

namespace saved {

inline int AddCoins(int balance, long long amount) {
  const long long sum = static_cast<long long>(balance) + amount;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

}  // namespace saved
