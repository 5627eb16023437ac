// The host's log feature (log:log) as a test host offers it: it keeps every line the plug-in logs
// as log:Error.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/urid/urid.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

struct LogCapture {
  explicit LogCapture(const LV2_URID_Map& map) : errorType(map.map(map.handle, LV2_LOG__Error)) {}

  std::vector<std::string> errors;
  LV2_URID errorType;
  LV2_Log_Log log{this, printfLine, vprintfLine};
  LV2_Feature feature{LV2_LOG__log, &log};

 private:
  static int vprintfLine(LV2_Log_Handle h, LV2_URID type, const char* format, va_list args) {
    auto* self = static_cast<LogCapture*>(h);
    char line[1024];
    const int n = std::vsnprintf(line, sizeof line, format, args);
    if (type == self->errorType) self->errors.emplace_back(line);
    return n;
  }
  static int printfLine(LV2_Log_Handle h, LV2_URID type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vprintfLine(h, type, format, args);
    va_end(args);
    return n;
  }
};
