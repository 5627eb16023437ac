# tapir_add_raster(name): the toolkit's pixel raster with its embedded fonts and its PNG files, as
# a static library. Used by the toolkit itself and by the program that draws the editor's pictures
# (which is built for the build machine, also when the plug-in is cross-compiled).
set(TAPIR_GUI_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${TAPIR_GUI_DIR}/../png/png.cmake)

# The font and the raster library (stb, found by png.cmake) come from the build machine's Debian packages
# (fonts-liberation2, libstb-dev), also for a cross build.
find_file(TAPIR_FONT_REGULAR LiberationSans-Regular.ttf
  PATHS /usr/share/fonts/truetype/liberation2 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(TAPIR_FONT_BOLD LiberationSans-Bold.ttf
  PATHS /usr/share/fonts/truetype/liberation2 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

function(tapir_embed_file input symbol output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P ${TAPIR_GUI_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${input} ${TAPIR_GUI_DIR}/cmake/EmbedFile.cmake
    COMMENT "Embedding ${input}" VERBATIM)
endfunction()

function(tapir_add_raster name)
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/${name}_gen)
  tapir_embed_file(${TAPIR_FONT_REGULAR} tapirFontSansRegular ${gen}/FontSansRegular.cpp)
  tapir_embed_file(${TAPIR_FONT_BOLD} tapirFontSansBold ${gen}/FontSansBold.cpp)
  add_library(${name} STATIC
    ${TAPIR_GUI_DIR}/FontRaster.cpp
    ${TAPIR_GUI_DIR}/CDrawContext.cpp
    ${TAPIR_GUI_DIR}/platform/offscreen/PngWriter.cpp
    ${gen}/FontSansRegular.cpp
    ${gen}/FontSansBold.cpp)
  get_filename_component(root ${TAPIR_GUI_DIR} DIRECTORY)
  target_include_directories(${name} PUBLIC ${root})
  if(NOT TARGET tapir_png)
    tapir_add_png(tapir_png)
  endif()
  target_link_libraries(${name} PUBLIC tapir_png)
  target_include_directories(${name} SYSTEM PRIVATE ${TAPIR_STB_DIR})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${name} PRIVATE -ffp-contract=off -fno-fast-math)
  if(COMMAND tapir_warnings)
    tapir_warnings(${name})
  endif()
endfunction()
