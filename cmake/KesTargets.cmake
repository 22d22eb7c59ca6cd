# Every folder is one library made of the .cpp files directly in it, with its
# tests in tests/*.cpp beside it. The folder is the include path of its library.

# A compiler cache that shares its results between checkouts (ccache's
# base_dir) hands the compiler source paths relative to the folder it runs in:
# the target's build folder with Makefiles ("../../WinApps/..."), the top
# build folder with Ninja ("../WinApps/..."). Both spellings are mapped to the
# project's root as well as the absolute one.
function(kes_source_names target)
  foreach(folder ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_BINARY_DIR})
    file(RELATIVE_PATH up ${folder} ${CMAKE_SOURCE_DIR})
    string(REGEX REPLACE "/$" "" up "${up}")
    if(up)
      target_compile_options(${target} PRIVATE -fmacro-prefix-map=${up}/=)
    endif()
  endforeach()
endfunction()

# kes_library(name [DEPS public...] [PRIVATE_DEPS private...])
function(kes_library name)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    kes_source_names(${name})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# kes_tests(name [DEPS libs...]): one GoogleTest executable from tests/*.cpp.
function(kes_tests name)
  if(NOT KES_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(srcs)
    add_executable(${name} ${srcs})
    kes_source_names(${name})
    target_link_libraries(${name} PRIVATE ${A_DEPS} kes_test_support GTest::gtest GTest::gmock)
    # Every test file includes GoogleTest: parse it once per binary.
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
                         PROPERTIES ENVIRONMENT "KES_BUILD_DIR=${CMAKE_BINARY_DIR}")
  endif()
endfunction()

# kes_program(name [DEPS libs...]): an executable from the .cpp files of the folder.
function(kes_program name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_executable(${name} ${srcs})
    kes_source_names(${name})
    target_link_libraries(${name} PRIVATE ${A_DEPS})
  endif()
endfunction()
