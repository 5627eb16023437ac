# Where `cmake --install` puts the plug-ins. Without a prefix of one's own (a native build): the
# user's own plug-in folders that hosts scan, ~/.vst for the VST 2 library with its click and
# ~/.lv2 for the LV2 bundle. With -DCMAKE_INSTALL_PREFIX=DIR at configure time (or for the Windows
# builds): DIR/lib/vst and DIR/lib/lv2. The first configure decides; the choice stays in the cache.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND NOT CMAKE_CROSSCOMPILING AND DEFINED ENV{HOME})
  set(CMAKE_INSTALL_PREFIX "$ENV{HOME}" CACHE PATH "Install prefix: the home folder" FORCE)
  set(TAPIR_VST_INSTALL_DIR ".vst" CACHE STRING "Folder (under the prefix) for the VST 2 library and its click")
  set(TAPIR_LV2_INSTALL_DIR ".lv2" CACHE STRING "Folder (under the prefix) for the LV2 bundle")
else()
  set(TAPIR_VST_INSTALL_DIR "lib/vst" CACHE STRING "Folder (under the prefix) for the VST 2 library and its click")
  set(TAPIR_LV2_INSTALL_DIR "lib/lv2" CACHE STRING "Folder (under the prefix) for the LV2 bundle")
endif()
