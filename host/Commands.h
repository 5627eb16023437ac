// The verbs of tapir-host. Each takes the arguments after its name and returns the exit code.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

class HostSession;
class RenderTarget;

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int runInfo(const std::vector<std::string>& args);
int runRender(const std::vector<std::string>& args);
// The render verb with targets opened by `open` (PLUGIN as the command line names it); null with
// the reason in `error` when there is none.
using TargetOpener = std::function<std::unique_ptr<RenderTarget>(HostSession& session, const std::string& plugin,
                                                                 std::string& error)>;
int renderThrough(const std::vector<std::string>& args, const TargetOpener& open);
int runShot(const std::vector<std::string>& args);  // host/ShotCommand.cpp

// Prints "tapir-host: error: MESSAGE" on stderr and returns kExitFailure (host/RenderCommand.cpp).
int fail(const std::string& message);

}  // namespace host
