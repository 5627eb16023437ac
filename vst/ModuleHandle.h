// The plug-in library's own module: its handle on Windows (kept from DllMain) and its path.
#pragma once

void setPluginModuleHandle(void* handle);  // [loader thread] from DllMain
void* pluginModuleHandle();                 // [any thread] null on Linux
