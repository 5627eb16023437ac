// Small text helpers shared by the host's commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// printf-style format checking. For mingw the `printf` archetype means the Microsoft runtime's
// rules, while its C++ stdio follows C99 (%zu, %lld): check against those.
#ifdef __MINGW32__
#define TAPIR_PRINTF_FORMAT(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#else
#define TAPIR_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#endif

namespace host {

std::string formatText(const char* format, ...) TAPIR_PRINTF_FORMAT(1, 2);
std::string trim(const std::string& text);
std::string lowerCase(std::string text);

// Whole-string number parsing: nothing may follow the number. Empty on any fault.
std::optional<double> parseNumber(const std::string& text);
std::optional<long long> parseInteger(const std::string& text);

// The index of `name` among `names`: an exact match, else one that differs only in case. Empty,
// with the reason in `why`, when none or several match.
std::optional<int32_t> findByName(const std::vector<std::string>& names, const std::string& name, std::string& why);

// "37-43,45" -> 37 38 39 40 41 42 43 45. Empty optional on a malformed list.
std::optional<std::vector<int>> parseIndexList(const std::string& text);

}  // namespace host
