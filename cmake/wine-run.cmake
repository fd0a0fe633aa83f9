# The emulator that ctest runs the Windows test programs through (cmake/wine-run.in): Wine with
# this build's own prefix and the DLLs of the dependency cache on its PATH.
if(NOT ORVANE_WINE)
  return()
endif()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(gcc_dlls ${libstdcxx} DIRECTORY)
set(ORVANE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(ORVANE_WINE_PATH "${ORVANE_WINDOWS_DEPS}/qt/bin;${gcc_dlls};/usr/${ORVANE_MINGW}/lib")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
