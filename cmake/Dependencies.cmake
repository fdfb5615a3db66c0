# All third-party libraries come from Debian's -dev packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Freetype REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark CONFIG REQUIRED)

pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# Ogg Vorbis through Xiph's own decoder: stb's falls over on damaged streams.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
# TurboJPEG by pkg-config: its CMake config also imports the plain libjpeg, which a
# fresh Debian 12 does not have.
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
# The services' HTTP: event-driven, so idle connections cost no thread.
pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
# The room servers' shared registry in Redis.
pkg_check_modules(HIREDIS REQUIRED IMPORTED_TARGET hiredis)
# Names compared as they look: normalisation and confusable skeletons.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)

# Helper for test folders: executables named test_<folder path>[_<part>] (test_engine_core,
# test_game_traffic_play), discovered by CTest.
function(kemudi_test name)
  if(NOT name MATCHES "^test_[a-z0-9_]+$")
    message(FATAL_ERROR "test executable '${name}': name it test_<folder path>, e.g. test_game_driving")
  endif()
  # SERIAL: the tests run with nothing else beside them (several game processes that keep
  # to the clock, which a loaded small machine would make drift apart).
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial})
endfunction()
