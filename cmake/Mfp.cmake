# Shared build helpers.

# Adds each listed folder that holds a CMakeLists.txt.
function(mfp_add_subdirs)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# mfp_add_gtest(NAME SOURCES a.cpp ... LIBS lib ... [DEPENDS target ...])
# Builds one GoogleTest executable and registers each of its tests with CTest.
# Every test process runs with a fresh Windows-directory root of its own
# (tests/support/test_main.cpp), never the user's.
function(mfp_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} mfp_test_main GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE MFP_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                             MFP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "MFP_TEST_ROOT=${CMAKE_BINARY_DIR}/testroot")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)
