/*
 * Text helpers for the host's commands: formatting into a string, trimming, case folding,
 * whole-string number parsing, index-list expansion and name lookup. parseIndexList builds on
 * parseInteger, and findByName on trim and lowerCase. No function keeps state between calls.
 */
#include "host/TextUtil.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace host {

// The result is cut to 1023 characters, because vsnprintf stops at the 1024-byte buffer with its
// terminator.
std::string formatText(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::optional<double> parseNumber(const std::string& text) {
  // strtod would skip leading whitespace without complaint, so it is refused here, and trailing
  // text is refused by the end check below.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // This rejects a partial parse, an out-of-range value (ERANGE), and text such as "inf" or "nan"
  // that parses to a non-finite value.
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long long> parseInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // One sign is allowed. Every other character must be a digit before strtoll runs, so " 5", "12x"
  // and a bare "-" all give an empty result.
  size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  for (size_t k = i; k < text.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return std::nullopt;
  errno = 0;
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE) return std::nullopt;
  return value;
}

std::optional<std::vector<int>> parseIndexList(const std::string& text) {
  std::vector<int> out;
  size_t at = 0;
  // The `<=` lets an empty last item be read after a trailing comma, so "1," and "" both fail on
  // the empty item.
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    // The dash is searched for from position 1, so a leading minus belongs to the number. For
    // example, "-3" becomes first = -3 and is then refused as negative, while "37-43" splits at 2
    // into 37 and 43.
    size_t dash = item.find('-', 1);
    auto first = parseInteger(dash == std::string::npos ? item : item.substr(0, dash));
    auto last = dash == std::string::npos ? first : parseInteger(item.substr(dash + 1));
    // Reversed ranges such as "5-3" are refused, and so are ends above 100000.
    if (!first || !last || *first < 0 || *last < *first || *last > 100000) return std::nullopt;
    for (long long i = *first; i <= *last; ++i) out.push_back(static_cast<int>(i));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

std::optional<int32_t> findByName(const std::vector<std::string>& names, const std::string& name, std::string& why) {
  std::vector<int32_t> exact, loose;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string candidate = trim(names[i]);
    // Only the names are trimmed, not the query. A case-only match counts only when no exact match
    // exists.
    if (candidate == name) exact.push_back(static_cast<int32_t>(i));
    else if (lowerCase(candidate) == lowerCase(name)) loose.push_back(static_cast<int32_t>(i));
  }
  const auto& found = exact.empty() ? loose : exact;
  if (found.size() == 1) return found.front();
  why = found.empty() ? "no parameter is named '" + name + "'"
                      : formatText("%zu parameters are named '%s'; write the index instead", found.size(),
                                   name.c_str());
  return std::nullopt;
}

}  // namespace host
