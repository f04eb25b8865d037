/*
 * Packs a calendar day into the registration date word; today's date comes from the local clock
 * unless a replacement function is installed.
 */
#include <ctime>

#include "setupdir/entry.h"

namespace {

LocalDate ClockDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

LocalDateFunction g_today = ClockDate;

}  // namespace

WORD RegistrationDate(int year, int month, int day) {
  // The WORD cast keeps 16 bits, so 2024-03-05 gives 24*512 + 3*32 + 5 = 12389.
  return static_cast<WORD>((((year + 48) * 16 + month) * 32) + day);
}

void SetLocalDateFunction(LocalDateFunction function) { g_today = function ? function : ClockDate; }

WORD TodayRegistrationDate() {
  const LocalDate d = g_today();
  return RegistrationDate(d.year, d.month, d.day);
}
