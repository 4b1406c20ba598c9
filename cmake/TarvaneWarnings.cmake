# Every warning the compiler gives is shown; with TARVANE_WERROR (on in
# scripts/test, and so in CI) each one fails the build.
option(TARVANE_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra)
if(TARVANE_WERROR)
  add_compile_options(-Werror)
endif()
