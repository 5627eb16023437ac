// The plug-in library's own module handle on Windows: for its window class, its bitmap resources and
// the folder it was loaded from. One lookup for all of them.
#pragma once

// [life cycle] DllMain records the handle it was given.
void setPluginModuleHandle(void* handle);
// [any thread] The recorded handle; without one (a test program, no DllMain yet), the module that
// holds this code, found from an address inside it. Always null on Linux.
void* pluginModuleHandle();
