# The floors of the game and content wings. A folder includes its own headers and those of
# folders on floors below its own, never beside or above: that keeps the subsystems free of
# circles. The wings stack the same way: content above game, game above the engine, net and
# platform, which include neither.
#
# Included by the top-level CMakeLists.txt, it adds the check to the build (it runs again
# whenever a source of the checked folders changes); run with -P it is the check itself.
# A new folder goes on a floor here; the build refuses a folder that is on none.

# Top floor first; each entry is one floor, its folders separated by spaces.
set(KEMUDI_FLOORS_game
  "play"                               # wires the subsystems: hub, vehicle, game, online, lobby
  "online customization"
  "character routes cab"               # cab: the instruments and glass, reading the vehicle
  "driving equipment shell"
  "cameras ads settings traffic weather"
  "input calls parts services"         # what the subsystems share
  "prefs")                             # the registry of preference keys
set(KEMUDI_FLOORS_content
  "scenes"
  "assembly"                           # the vehicle templates, put together
  "routes"                             # the bus stops, the route screen, the destination sign
  "characters customization equipment online ads services traffic world"
  "vehicles shell"                     # the vehicle's body; the shell's look
  "generate kit")
# Wings below game and content: they include neither.
set(KEMUDI_FLOOR_BASE engine net platform)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(_wings game content ${KEMUDI_FLOOR_BASE})
  list(TRANSFORM _wings PREPEND "${CMAKE_SOURCE_DIR}/")
  set(_globs ${_wings})
  list(TRANSFORM _globs APPEND "/*.h" OUTPUT_VARIABLE _h)
  list(TRANSFORM _globs APPEND "/*.cpp" OUTPUT_VARIABLE _cpp)
  list(TRANSFORM _globs APPEND "/*.in" OUTPUT_VARIABLE _in)
  file(GLOB_RECURSE _floor_sources CONFIGURE_DEPENDS ${_h} ${_cpp} ${_in})
  set(_stamp ${CMAKE_BINARY_DIR}/floors.stamp)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${_stamp}
            -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS ${_floor_sources} ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Checking the floors of game/ and content/"
    VERBATIM)
  add_custom_target(kemudi_floors ALL DEPENDS ${_stamp})
  return()
endif()

# --- the check ---------------------------------------------------------------------------
cmake_minimum_required(VERSION 3.25)
set(_faults "")

function(_floor_index wing folder out)
  set(i 0)
  foreach(floor IN LISTS KEMUDI_FLOORS_${wing})
    string(REPLACE " " ";" folders "${floor}")
    if(folder IN_LIST folders)
      set(${out} ${i} PARENT_SCOPE)
      return()
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

foreach(wing game content ${KEMUDI_FLOOR_BASE})
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${wing}/*.h ${ROOT}/${wing}/*.cpp
       ${ROOT}/${wing}/*.in)
  foreach(file IN LISTS files)
    string(REGEX MATCH "^${wing}/([^/]+)/" _ "${file}")
    set(from "${CMAKE_MATCH_1}")
    if(wing IN_LIST KEMUDI_FLOOR_BASE)
      set(from_floor -2)
    elseif(from STREQUAL "")
      continue()  # the wing's own root (the version string)
    else()
      _floor_index(${wing} ${from} from_floor)
      if(from_floor EQUAL -1)
        list(APPEND _faults "${wing}/${from} is on no floor (cmake/Floors.cmake)")
        continue()
      endif()
    endif()
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(game|content)/")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "\"((game|content)/[^\"]*)\"" _ "${line}")
      set(target "${CMAKE_MATCH_1}")
      set(to_wing "${CMAKE_MATCH_2}")
      if(from_floor EQUAL -2 OR (wing STREQUAL "game" AND to_wing STREQUAL "content"))
        list(APPEND _faults "${file} includes ${target}: ${wing}/ is below ${to_wing}/")
        continue()
      endif()
      if(NOT to_wing STREQUAL wing)
        continue()  # content includes the game: downward
      endif()
      string(REGEX MATCH "^${wing}/([^/]+)/" _ "${target}")
      set(to "${CMAKE_MATCH_1}")
      if(to STREQUAL from OR to STREQUAL "")
        continue()
      endif()
      _floor_index(${wing} ${to} to_floor)
      if(to_floor EQUAL -1)
        list(APPEND _faults "${file} includes ${target}: ${wing}/${to} is on no floor")
      elseif(to_floor EQUAL from_floor)
        list(APPEND _faults "${file} includes ${target}: ${wing}/${to} is beside ${wing}/${from}")
      elseif(to_floor LESS from_floor)
        list(APPEND _faults "${file} includes ${target}: ${wing}/${to} is above ${wing}/${from}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_faults)
  list(REMOVE_DUPLICATES _faults)
  list(JOIN _faults "\n  " text)
  message(FATAL_ERROR "Includes against the floors (see cmake/Floors.cmake):\n  ${text}")
endif()
file(TOUCH ${STAMP})
