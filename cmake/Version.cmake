# kemudi/Version.h: the project's version for --version and the operator's view.
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${CMAKE_BINARY_DIR}/generated/kemudi/Version.h @ONLY)
add_library(kemudi_version INTERFACE)
target_include_directories(kemudi_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
