// The verbs of tapir-host. Each takes the arguments after its name and returns the exit code.
#pragma once

#include <string>
#include <vector>

namespace host {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int runInfo(const std::vector<std::string>& args);
int runRender(const std::vector<std::string>& args);
int runShot(const std::vector<std::string>& args);  // host/ShotCommand.cpp

// Prints "tapir-host: error: MESSAGE" on stderr and returns kExitFailure.
int fail(const std::string& message);

}  // namespace host
