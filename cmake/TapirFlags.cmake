# Compiler settings shared by every target of ours.
#
# The audio path must give the same bits on every platform, so no fast-math and no contraction of
# a*b+c into fused multiply-adds; on 32-bit x86 the arithmetic goes through SSE2, not the x87 stack.
add_compile_options(-ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$" OR CMAKE_CXX_COMPILER MATCHES "i686")
  add_compile_options(-msse2 -mfpmath=sse)
endif()

if(TAPIR_SANITIZE)
  add_compile_options(-fsanitize=${TAPIR_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TAPIR_SANITIZE})
endif()

# tapir_warnings(target): strict warnings for our own code. They are errors only where we ask for
# it (our test scripts turn TAPIR_WERROR on): a newer compiler's new warning, or a false one at some
# optimisation level, must not stop someone else's build.
function(tapir_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  # GCC 12 at -O3 reports overlapping copies inside libstdc++'s own string code that cannot happen
  # (GCC bug 105651, fixed in GCC 13) wherever a literal is prefixed to a temporary string, as in
  # ":" + std::to_string(n). Other compilers and versions keep the check.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(TAPIR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Line tables are all the sanitizers' reports and the debugger's backtraces need, and they cost a
# fraction of full debug information to build.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "" FORCE)
