// The LV2 back end of `tapir-host render`: an LV2 plug-in found by its URI (or its bundle folder)
// through lilv, driven like a VST 2 effect. Script parameters are its control ports, addressed by
// port index or by name or symbol; MIDI goes through its atom input at the sample it belongs to;
// the host's time line reaches it as a time:Position at the start of every block; load and save
// lines go to the plug-in's own writable file-path parameters; what it sends back on its atom
// output (MIDI, time) is logged as a VST 2 effect's would be.
#pragma once

#include <memory>
#include <string>

#include "host/HostSession.h"
#include "host/RenderTarget.h"

namespace host::lv2 {

// True when `plugin` names an LV2 plug-in rather than a library file: a URI ("urn:...",
// "http://...") or a bundle folder ending in ".lv2".
bool namesLv2Plugin(const std::string& plugin);

// Instantiates the plug-in at the session's rate and block size. Null, with the reason, when it
// cannot be found, needs a feature the host does not offer, or will not instantiate.
std::unique_ptr<RenderTarget> openLv2Target(HostSession& session, const std::string& plugin, std::string& error);

}  // namespace host::lv2
