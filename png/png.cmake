# tapir_add_png(name): PNG files written and read through stb_image_write and stb_image (Debian's
# libstb-dev, headers only), as a static library of its own. The editor's toolkit, the program that
# draws its pictures and tapir-host (which links no plug-in code) all use it.
set(TAPIR_PNG_DIR ${CMAKE_CURRENT_LIST_DIR})

# stb's folder from the build machine, also for a cross build (the headers are plain C). Users add
# it as a system include folder, so that stb's own code is compiled without our warnings.
find_path(TAPIR_STB_DIR stb_image_write.h
  PATHS /usr/include/stb NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

function(tapir_add_png name)
  add_library(${name} STATIC ${TAPIR_PNG_DIR}/PngFile.cpp)
  get_filename_component(root ${TAPIR_PNG_DIR} DIRECTORY)
  target_include_directories(${name} PUBLIC ${root})
  target_include_directories(${name} SYSTEM PRIVATE ${TAPIR_STB_DIR})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(COMMAND tapir_warnings)
    tapir_warnings(${name})
  endif()
endfunction()
