// The plug-in library's module handle, for its window class and its resources.
#pragma once

// [any thread] DllMain may record it; otherwise it is found from the address of our own code.
void tapirSetModuleHandle(void* instance);
void* tapirModuleHandle();
