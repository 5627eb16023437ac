# Rate conversion of loops (files/RateConversion.cpp) through libsoxr, required on Linux. Debian has
# no build of it for the Windows cross compiler: the Windows library converts with our own windowed
# sinc (files/SincResampler.cpp), so its conversions are close to the Linux library's, not equal.
# Call it for the target that compiles files/RateConversion.cpp.
function(tapir_link_rate_conversion target)
  if(WIN32)
    return()
  endif()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
  target_link_libraries(${target} PUBLIC PkgConfig::SOXR)
  target_compile_definitions(${target} PRIVATE TAPIR_HAVE_SOXR=1)
endfunction()
