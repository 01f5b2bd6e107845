# Every library comes from Debian's packages (see ./setup). Each is wrapped as an
# imported target so modules link by name; nothing above engine/ links them directly.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
# The picture decoders of engine/net, used directly so that only PNG and JPEG are ever decoded.
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng16)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
# Function names and source lines in crash reports, from the debug symbols.
pkg_check_modules(LIBDW REQUIRED IMPORTED_TARGET libdw)

find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
add_library(sm_recast INTERFACE)
target_include_directories(sm_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(sm_recast INTERFACE ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})

find_path(STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)
add_library(sm_stb INTERFACE)
target_include_directories(sm_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})

find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
add_library(sm_glm INTERFACE)
target_include_directories(sm_glm SYSTEM INTERFACE ${GLM_INCLUDE_DIR})

if(SM_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SM_BENCH)
  find_package(benchmark REQUIRED)
endif()
