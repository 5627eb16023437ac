# The editor's pictures: tapir-paint draws them at build time into ${TAPIR_BITMAP_DIR}; the library
# tapir_bitmaps embeds them (every platform), and CurlyTapirBitmaps.rc numbers them as Windows
# bitmap resources.
set(TAPIR_BITMAP_DIR ${CMAKE_CURRENT_BINARY_DIR}/bitmaps)
file(GLOB TAPIR_PAINTER_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/painter/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/painter/*.h)

if(CMAKE_CROSSCOMPILING)
  # Build the painter with the build machine's compiler, as a project of its own.
  include(ExternalProject)
  ExternalProject_Add(tapir_paint_native
    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/painter
    BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/painter-native
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=cc -DCMAKE_CXX_COMPILER=c++
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  set(TAPIR_PAINT ${CMAKE_CURRENT_BINARY_DIR}/painter-native/tapir-paint)
  set(TAPIR_PAINT_DEPENDS tapir_paint_native)
else()
  add_subdirectory(painter)
  set(TAPIR_PAINT $<TARGET_FILE:tapir-paint>)
  set(TAPIR_PAINT_DEPENDS tapir-paint)
endif()

add_custom_command(
  OUTPUT ${TAPIR_BITMAP_DIR}/EmbeddedBitmaps.cpp ${TAPIR_BITMAP_DIR}/CurlyTapirBitmaps.rc
  COMMAND ${TAPIR_PAINT} ${TAPIR_BITMAP_DIR} ${PROJECT_VERSION}
  DEPENDS ${TAPIR_PAINT_DEPENDS} ${TAPIR_PAINTER_SOURCES}
  COMMENT "Drawing the editor's pictures"
  VERBATIM)
add_library(tapir_bitmaps STATIC ${TAPIR_BITMAP_DIR}/EmbeddedBitmaps.cpp)
target_include_directories(tapir_bitmaps PUBLIC ${PROJECT_SOURCE_DIR})
set_target_properties(tapir_bitmaps PROPERTIES POSITION_INDEPENDENT_CODE ON)

# For Windows the same pictures also go into the module as bitmap resources (loaded first by
# CBitmap there): every target that links the toolkit compiles the script.
if(WIN32 AND CMAKE_RC_COMPILER)
  enable_language(RC)
  set(TAPIR_BITMAP_RC ${TAPIR_BITMAP_DIR}/CurlyTapirBitmaps.rc CACHE INTERNAL "")
endif()
