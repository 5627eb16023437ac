// `tapir-host render` with the targets this host knows: a VST 2 library by its file, or an LV2
// plug-in by its URI or bundle folder.
#include <memory>
#include <string>
#include <vector>

#include "host/Commands.h"
#include "host/HostSession.h"
#include "host/VstTarget.h"
#ifdef TAPIR_HOST_LV2
#include "host/lv2/Lv2Target.h"
#endif

namespace host {
namespace {

// A VST 2 library by its file, or an LV2 plug-in by its URI or bundle folder.
std::unique_ptr<RenderTarget> openTarget(HostSession& session, const std::string& plugin, std::string& error) {
#ifdef TAPIR_HOST_LV2
  if (lv2::namesLv2Plugin(plugin)) return lv2::openLv2Target(session, plugin, error);
#endif
  if (!session.open(plugin, error)) return nullptr;
  return std::make_unique<VstTarget>(session);
}

}  // namespace

int runRender(const std::vector<std::string>& args) { return renderThrough(args, openTarget); }

}  // namespace host
